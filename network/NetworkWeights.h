// The compiled-in weights of the two networks this configuration runs, read where they lie.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

// One layer: a convolution with a square filter, or a fully connected layer (filter 0).
struct LayerShape {
    int filter;
    int inputs;
    int outputs;

    // Weights stored [output][input][row][column] for a convolution, [output][input] otherwise.
    std::size_t weight_count() const {
        return static_cast<std::size_t>(outputs) * inputs * (filter == 0 ? 1 : filter * filter);
    }
};

struct LayerWeights {
    LayerShape shape;
    const float* weights;
    const float* biases;  // one per output
};

// This configuration's policy network, layer by layer in execution order (its back end says which).
extern const std::array<LayerShape, 13> POLICY_NETWORK_SHAPE;
// The value network, the same in every configuration.
extern const std::array<LayerShape, 14> VALUE_NETWORK_SHAPE;

// The layers over the compiled-in arrays: each layer's weights, then its biases, one layer after
// the other. Built on the first call (the main thread at start-up, before any search); raises
// std::runtime_error when the compiled-in data does not hold exactly the floats the shape needs.
const std::vector<LayerWeights>& policy_network_layers();
const std::vector<LayerWeights>& value_network_layers();
