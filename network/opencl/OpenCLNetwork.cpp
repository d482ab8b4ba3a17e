// The OpenCL configuration's network set-up and its one-symmetry forward passes.
#include <cmath>
#include <vector>

#include "board/FastState.h"
#include "board/Logging.h"
#include "gtp/Settings.h"
#include "network/Network.h"
#include "network/NetworkTensors.h"
#include "network/NetworkWeights.h"
#include "network/opencl/NetworkPipelines.h"
#include "network/opencl/OpenCLBackend.h"

// Loads the weights of both networks into two shared pipelines and evaluates a position under one
// symmetry k. Network::initialize must run once before the forward calls; a second run would
// append every layer again. The forward calls use tensors of their own and pass no completion,
// reading the output once the pass returns.
NetPipeline policy_pipeline;
NetPipeline value_pipeline;

void Network::initialize() {
    log_printf("Initializing OpenCL\n");
    OpenCLBackend::initialize();
    log_printf("Transferring weights to GPU...");
    for (const LayerWeights& layer : policy_network_layers()) {
        policy_pipeline.push_convolve(layer.shape.filter, layer.shape.inputs, layer.shape.outputs, layer.weights,
                                      layer.biases);
    }
    for (const LayerWeights& layer : value_network_layers()) {
        // A filter size of 0 marks a fully connected layer.
        if (layer.shape.filter == 0) {
            value_pipeline.push_innerproduct(layer.shape.inputs, layer.shape.outputs, layer.weights, layer.biases);
        } else {
            value_pipeline.push_convolve(layer.shape.filter, layer.shape.inputs, layer.shape.outputs, layer.weights,
                                         layer.biases);
        }
    }
    log_printf("done\n");
}

float Network::forward_value(const NetworkPlanes& planes, int k) {
    // Sized for the network's widest tensor, 64 * 361 = 23104 floats, not just for the input
    // planes.
    std::vector<float> input(VALUE_TENSOR_FLOATS);
    std::vector<float> output(VALUE_TENSOR_FLOATS);
    write_input_tensor(planes, k, input.data());
    value_pipeline.forward(input, output, nullptr, nullptr);
    // Maps the single raw output to a 0 to 1 scale: 0 gives 0.5, and 0.5 gives about 0.73.
    return (std::tanh(output[0]) + 1.0f) * 0.5f;
}

std::vector<ScoredMove> Network::forward_policy(const FastState& state, const NetworkPlanes& planes, int k) {
    std::vector<float> input(POLICY_TENSOR_FLOATS);
    std::vector<float> output(POLICY_TENSOR_FLOATS);
    write_input_tensor(planes, k, input.data());
    policy_pipeline.forward(input, output, nullptr, nullptr);
    return policy_moves(state, output, k);
}
