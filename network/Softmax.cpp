// The softmax with temperature that turns the policy network's outputs into move probabilities.
#include <algorithm>
#include <cmath>

#include "network/Network.h"

void softmax(std::span<const float> input, std::span<float> output, float temperature) {
    const size_t n = output.size();
    if (n == 0) {
        return;
    }
    const float largest = *std::max_element(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
    const float inverse_temperature = 1.0f / temperature;
    float sum = 0.0f;
    for (size_t i = 0; i < n; i++) {
        // Every exponent is at most 0 after the largest input is taken off: nothing overflows.
        const float exponent = (input[i] - largest) * inverse_temperature;
        output[i] = static_cast<float>(std::exp(static_cast<double>(exponent)));
        sum += output[i];
    }
    const float inverse_sum = 1.0f / sum;
    for (size_t i = 0; i < n; i++) {
        output[i] *= inverse_sum;
    }
}
