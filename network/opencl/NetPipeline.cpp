/*
 * Holds a network as a list of layers with their weights on the device, and runs it by passing two
 * buffers back and forth. The push calls build the list in execution order, and forward then only
 * reads it. The working buffers belong to the calling thread's context, are made on its first pass
 * and are used again later. Each pass queues all its commands without blocking and waits once at
 * the end.
 */
#include "network/opencl/NetPipeline.h"

#include <utility>

#include "network/opencl/JobsInFlight.h"
#include "network/opencl/LayerLaunch.h"

namespace {

constexpr std::size_t TENSOR_BYTES = MAX_TENSOR_FLOATS * sizeof(float);
// Each group of eight channels leaves a full set of partial sums, so merging needs a tensor's
// space for every group.
constexpr std::size_t MERGE_BYTES = MAX_CHANNEL_GROUPS * TENSOR_BYTES;

// The in and tmp buffers need equal size and access because they trade places after each layer.
// The merge buffer is touched by kernels alone, hence no host access.
void make_buffers(ClThreadContext& context) {
    const cl::Context device_context = cl::Context::getDefault();
    context.in_buffer = cl::Buffer(device_context, CL_MEM_READ_WRITE, TENSOR_BYTES);
    context.tmp_buffer = cl::Buffer(device_context, CL_MEM_READ_WRITE, TENSOR_BYTES);
    context.merge_buffer = cl::Buffer(device_context, CL_MEM_READ_WRITE | CL_MEM_HOST_NO_ACCESS, MERGE_BYTES);
    context.out_buffer = cl::Buffer(device_context, CL_MEM_WRITE_ONLY, TENSOR_BYTES);
    context.buffers_ready = true;
}

}  // namespace

// An index equal to the layer count opens a new layer; a lower one adds to the last layer,
// whichever it names. On an empty pipeline, the weights passed with layer 0 create it and the
// biases, also with 0, join it.
void NetPipeline::add_weights(unsigned layer, std::size_t size, const float* data) {
    if (layer >= layers.size()) {
        layers.emplace_back();
    }
    // The device copies the floats at creation; the host array is only read.
    layers.back().weights.emplace_back(cl::Context::getDefault(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR,
                                       size * sizeof(float), const_cast<float*>(data));
}

void NetPipeline::push_convolve(int filter_size, int channels, int outputs, const float* weights,
                                const float* biases) {
    // The count is taken before the first add_weights, so both calls carry the same index and only
    // the first opens a layer.
    const auto n = static_cast<unsigned>(layers.size());
    add_weights(n, static_cast<std::size_t>(outputs) * channels * filter_size * filter_size, weights);
    add_weights(n, static_cast<std::size_t>(outputs), biases);
    // The reference is taken only now because adding a layer may move the vector's elements.
    NetLayer& layer = layers.back();
    layer.outputs = outputs;
    layer.filter_size = filter_size;
    layer.channels = channels;
}

void NetPipeline::push_innerproduct(int inputs, int outputs, const float* weights, const float* biases) {
    const auto n = static_cast<unsigned>(layers.size());
    add_weights(n, static_cast<std::size_t>(outputs) * inputs, weights);
    add_weights(n, static_cast<std::size_t>(outputs), biases);
    NetLayer& layer = layers.back();
    layer.is_innerproduct = true;
    // For a fully connected layer, channels holds the number of inputs.
    layer.channels = inputs;
    layer.outputs = outputs;
}

// The pipeline must have at least one layer, and input must fit in TENSOR_BYTES. output must
// already be large enough for the result, since the read fills its storage without resizing it.
void NetPipeline::forward(const std::vector<float>& input, std::vector<float>& output, ForwardCompletion completion,
                          void* user_data) const {
    OpenCLBackend::ensure_thread_context();
    ClThreadContext& context = thread_context();
    context.pending_jobs.fetch_add(1);
    // The size is counted in whole board planes, whatever the kind of the last layer.
    const std::size_t result_bytes = static_cast<std::size_t>(layers.back().outputs) * BOARD_PLANE * sizeof(float);
    if (!context.buffers_ready) {
        make_buffers(context);
    }

    cl::CommandQueue& queue = context.queue;
    // This write does not block, so input must stay alive and unchanged until finish returns.
    queue.enqueueWriteBuffer(context.in_buffer, CL_FALSE, 0, input.size() * sizeof(float), input.data());
    for (const NetLayer& layer : layers) {
        if (layer.is_batchnorm) {
            // A batchnorm layer keeps its plane size in filter_size.
            launch_batchnorm(layer.outputs, layer.filter_size, context.in_buffer, context.tmp_buffer, layer.weights);
        } else if (layer.is_innerproduct) {
            launch_innerproduct(layer.channels, layer.outputs, context.in_buffer, context.tmp_buffer, layer.weights);
        } else {
            launch_convolve(layer.filter_size, layer.channels, layer.outputs, context.in_buffer, context.tmp_buffer,
                            context.merge_buffer, layer.weights);
        }
        // The output becomes the next layer's input; the roles carry over to the next pass.
        std::swap(context.in_buffer, context.tmp_buffer);
    }
    // After the last swap the result is in in_buffer, whether the number of layers is odd or even.
    queue.enqueueCopyBuffer(context.in_buffer, context.out_buffer, 0, 0, result_bytes);
    queue.enqueueReadBuffer(context.out_buffer, CL_FALSE, 0, result_bytes, output.data());

    // The count goes up before the thread blocks, so wait_until_no_jobs covers the whole device
    // wait.
    job_started();
    // Only after this do output's contents count as the result, and only then may the completion
    // use them.
    queue.finish();
    if (completion != nullptr) {
        // The completion runs on this thread with no event. Neither count is lowered in this
        // branch, so both are left to the completion.
        completion(nullptr, CL_COMPLETE, user_data);
    } else {
        // This context's count falls first, so it is already lowered when job_finished wakes a
        // waiter.
        context.pending_jobs.fetch_sub(1);
        job_finished();
    }
}
