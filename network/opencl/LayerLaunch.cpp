/*
 * Binds a layer's buffers to the calling thread's kernels and enqueues them, without waiting for
 * results. The work sizes chosen here must agree with what the kernels assume about groups, tiles
 * and local memory. No events are passed between launches, so a layer that reads its predecessor's
 * output relies on the queue to run commands in order.
 */
#include "network/opencl/LayerLaunch.h"

#include <algorithm>
#include <iostream>

#include "gtp/Settings.h"

namespace {

// Local memory of the convolutions: the 8 channels' input strip, and the responses of a
// group's outputs x 8 channels x 7 columns.
constexpr std::size_t STRIP3_BYTES = 8 * 21 * 3 * sizeof(float);
// Five rows of 19 columns for each channel, without padding columns: the 5x5 kernel tests the
// column range itself.
constexpr std::size_t STRIP5_BYTES = 8 * 5 * 19 * sizeof(float);
// This is 224 bytes, so a group of 32 outputs needs 7168 bytes of local memory for its responses.
constexpr std::size_t RESPONSE_BYTES_PER_OUTPUT = 8 * 7 * sizeof(float);

// Launch errors bypass the diagnostic channel: they are written even when it is quiet.
[[noreturn]] void report(const char* kernel, const cl::Error& error) {
    std::cerr << "Error in " << kernel << ": " << error.what() << ": " << error.err() << std::endl;
    throw error;
}

}  // namespace

// The thread's context must be set up before the call. channels must be a multiple of 8, and
// outputs a multiple of the group width, because the global sizes are divided into whole groups:
// 128 outputs make four groups of 32, 48 make three of 16.
void launch_convolve(int filter_size, int channels, int outputs, const cl::Buffer& in, const cl::Buffer& out,
                     const cl::Buffer& merge, const std::vector<cl::Buffer>& weights) {
    ClThreadContext& context = thread_context();
    const bool three = filter_size == 3;
    cl::Kernel& kernel = three ? context.convolve3_kernel : context.convolve5_kernel;
    const int width = convolve_group_width(outputs);
    // A 5x5 layer gets one tile per row, as its kernel takes the third global id for the row.
    const int tiles = three ? Settings::row_tiles : 19;
    try {
        kernel.setArg(0, in);
        kernel.setArg(1, merge);
        kernel.setArg(2, weights[0]);
        // Local arguments carry only a size; each work-group gets its own memory of that many
        // bytes.
        kernel.setArg(3, cl::Local(three ? STRIP3_BYTES : STRIP5_BYTES));
        kernel.setArg(4, cl::Local(RESPONSE_BYTES_PER_OUTPUT * static_cast<std::size_t>(width)));
        if (three) {
            // Four tiles give (4 + 18) / 4 = 5 rows each, the last covering rows 15 to 18 and
            // stopping at the board's edge.
            kernel.setArg(5, static_cast<cl_int>(row_tile_size(tiles)));
        }
        // The group spans exactly 8 channels because the kernel sums eight responses, and one tile
        // because its items share a single strip.
        context.queue.enqueueNDRangeKernel(kernel, cl::NullRange, cl::NDRange(channels, outputs, tiles),
                                           cl::NDRange(8, width, 1));
    } catch (const cl::Error& error) {
        report("convolve", error);
    }
    // The merge has its own try block so that an error names the kernel it came from.
    try {
        context.merge_kernel.setArg(0, merge);
        context.merge_kernel.setArg(1, out);
        context.merge_kernel.setArg(2, weights[1]);
        // 96 channels leave 12 partial sums per output and point to add up.
        context.merge_kernel.setArg(3, static_cast<cl_int>(channels / 8));
        // The 361 points divide into 19 groups of 19. From 8 outputs upwards, outputs must be a
        // multiple of 8.
        context.queue.enqueueNDRangeKernel(context.merge_kernel, cl::NullRange, cl::NDRange(outputs, 361),
                                           cl::NDRange(std::min(outputs, 8), 19));
    } catch (const cl::Error& error) {
        report("merge", error);
    }
}

// weights holds the weight buffer first and the biases second, the order in which the pipeline
// adds them.
void launch_innerproduct(int inputs, int outputs, const cl::Buffer& in, const cl::Buffer& out,
                         const std::vector<cl::Buffer>& weights) {
    ClThreadContext& context = thread_context();
    try {
        context.innerproduct_kernel.setArg(0, static_cast<cl_int>(inputs));
        context.innerproduct_kernel.setArg(1, in);
        context.innerproduct_kernel.setArg(2, out);
        context.innerproduct_kernel.setArg(3, weights[0]);
        context.innerproduct_kernel.setArg(4, weights[1]);
        // Below 16 outputs a single group takes them all; from 16 upwards, outputs must be a
        // multiple of 16.
        context.queue.enqueueNDRangeKernel(context.innerproduct_kernel, cl::NullRange, cl::NDRange(outputs),
                                           cl::NDRange(std::min(outputs, 16)));
    } catch (const cl::Error& error) {
        report("innerproduct", error);
    }
}

void launch_batchnorm(int outputs, int plane_size, const cl::Buffer& in, const cl::Buffer& out,
                      const std::vector<cl::Buffer>& weights) {
    ClThreadContext& context = thread_context();
    try {
        context.batchnorm_kernel.setArg(0, in);
        context.batchnorm_kernel.setArg(1, out);
        context.batchnorm_kernel.setArg(2, weights[0]);
        context.batchnorm_kernel.setArg(3, weights[1]);
        context.batchnorm_kernel.setArg(4, weights[2]);
        // A full board plane is split into groups of 19 points; any other plane size uses groups
        // of one point, which divides every size.
        context.queue.enqueueNDRangeKernel(context.batchnorm_kernel, cl::NullRange, cl::NDRange(outputs, plane_size),
                                           cl::NDRange(std::min(outputs, 8), plane_size == 361 ? 19 : 1));
    } catch (const cl::Error& error) {
        report("batchnorm", error);
    }
}
