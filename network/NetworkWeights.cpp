/*
 * Cuts each network's block of floats into per-layer pointers without copying any weights. lay_out
 * walks the shape table in order and checks that it ends exactly at the block's end symbol. Each
 * accessor does this on its first call and then returns the same table.
 */
#include "network/NetworkWeights.h"

#include <bit>
#include <stdexcept>
#include <string>

static_assert(std::endian::native == std::endian::little, "the weight files hold little-endian floats");

// The weight files, assembled into the program (network/NetworkWeights.S.in).
extern "C" const float vantok_policy_weights[];
extern "C" const float vantok_policy_weights_end[];
extern "C" const float vantok_value_weights[];
extern "C" const float vantok_value_weights_end[];

// The order must match the data. The 361 inputs of the first fully connected layer are the points
// of the single plane the last convolution puts out.
const std::array<LayerShape, 14> VALUE_NETWORK_SHAPE = {{
    {5, 32, 64},
    {3, 64, 64}, {3, 64, 64}, {3, 64, 64}, {3, 64, 64}, {3, 64, 64},
    {3, 64, 64}, {3, 64, 64}, {3, 64, 64}, {3, 64, 64}, {3, 64, 64},
    {3, 64, 1},
    {0, 361, 256},
    {0, 256, 1},
}};

namespace {

template <std::size_t N>
std::vector<LayerWeights> lay_out(const char* name, const std::array<LayerShape, N>& shape, const float* begin,
                                  const float* end) {
    std::vector<LayerWeights> layers;
    const float* next = begin;
    for (const LayerShape& layer : shape) {
        const float* weights = next;
        // The first value layer has 5 * 5 * 32 * 64 = 51200 weights, so its biases start at float
        // 51200 and the next layer at 51264.
        const float* biases = weights + layer.weight_count();
        next = biases + layer.outputs;
        layers.push_back({layer, weights, biases});
    }
    // Only the total is compared: two layers swapped in the table would still pass.
    if (next != end) {
        throw std::runtime_error(std::string("The ") + name + " network's weights hold "
                                 + std::to_string(end - begin) + " floats, its layers need "
                                 + std::to_string(next - begin));
    }
    return layers;
}

}  // namespace

const std::vector<LayerWeights>& policy_network_layers() {
    // If lay_out throws, the static stays uninitialised and the next call tries again.
    static const std::vector<LayerWeights> layers =
        lay_out("policy", POLICY_NETWORK_SHAPE, vantok_policy_weights, vantok_policy_weights_end);
    return layers;
}

const std::vector<LayerWeights>& value_network_layers() {
    static const std::vector<LayerWeights> layers =
        lay_out("value", VALUE_NETWORK_SHAPE, vantok_value_weights, vantok_value_weights_end);
    return layers;
}
