// A network held on the OpenCL device: its layers with their weights in device buffers, and the
// forward pass that runs them on the calling thread's queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/opencl/OpenCLBackend.h"

struct NetLayer {
    int32_t channels = 0;     // input channels; inputs of an inner product
    int32_t outputs = 0;
    int32_t filter_size = 0;  // 3 or 5; 0 for an inner product; the plane size for a batch normalisation
    bool is_batchnorm = false;
    bool is_innerproduct = false;
    // [weights, biases]; [means, variances, scale] for a batch normalisation.
    std::vector<cl::Buffer> weights;
};

// Called once by a forward pass, on its thread, when the output has arrived (no event, status 0).
using ForwardCompletion = void (*)(cl_event event, cl_int status, void* user_data);

class NetPipeline {
public:
    // Appends `size` floats from `data` as a read-only device buffer to layer `layer`, first
    // appending an empty layer when `layer` is the number of layers.
    void add_weights(unsigned layer, std::size_t size, const float* data);
    // A convolution layer: weights [output][channel][row][column], then one bias per output.
    void push_convolve(int filter_size, int channels, int outputs, const float* weights, const float* biases);
    // A fully connected layer: weights [output][input], then one bias per output.
    void push_innerproduct(int inputs, int outputs, const float* weights, const float* biases);

    // Runs every layer on `input` (at most MAX_TENSOR_FLOATS floats, written whole) and writes the
    // last layer's outputs x 361 floats to the start of `output`, which must already hold them.
    // The pass counts itself in this thread's pending jobs and in Network::jobs_in_flight; a
    // `completion` takes both down, without one the pass does. Raises cl::Error on any OpenCL
    // failure, leaving the counters raised.
    void forward(const std::vector<float>& input, std::vector<float>& output, ForwardCompletion completion,
                 void* user_data) const;

    std::vector<NetLayer> layers;
};
