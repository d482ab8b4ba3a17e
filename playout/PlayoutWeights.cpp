// The preparation of the playout weights at start-up.
#include "playout/PlayoutWeights.h"

#include <cmath>
#include <stdexcept>

#include "gtp/Settings.h"

using playout_code::FEATURE_COUNT;
using playout_code::PATTERN_COUNT;

// Folds the base factors and the temperature into the live weights in place, so a second run would
// apply both again to weights already prepared. A weight of 8 with base 2 and temperature 2
// becomes 16 to the power 0.5, which is 4.
float prepared_playout_weight(float weight, float base, float exponent) {
    const float product = weight * base;
    return static_cast<float>(std::pow(static_cast<double>(product), static_cast<double>(exponent)));
}

void prepare_playout_weights() {
    const float temperature = Settings::playout_weight_temperature;
    // Written as a negation so that NaN fails too; the check comes before the first change to a
    // weight.
    if (!(temperature > 0.0f) || !std::isfinite(temperature)) {
        throw std::runtime_error("The playout weight temperature must be a positive number.");
    }
    const float exponent = 1.0f / temperature;
    for (int k = 0; k < FEATURE_COUNT; ++k) {
        playout_feature_weights[k] = prepared_playout_weight(playout_feature_weights[k], playout_feature_base[k], exponent);
    }
    for (int i = 0; i < PATTERN_COUNT; ++i) {
        playout_pattern_weights[i] = prepared_playout_weight(playout_pattern_weights[i], playout_pattern_base[i], exponent);
    }
}
