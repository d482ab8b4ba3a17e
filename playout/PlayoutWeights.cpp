// Base factors of the playout weights and their preparation at start-up.
#include "playout/PlayoutWeights.h"

#include <cmath>
#include <stdexcept>

#include "gtp/Settings.h"

using playout_code::FEATURE_COUNT;
using playout_code::PATTERN_COUNT;

const std::array<float, FEATURE_COUNT> playout_feature_base = {
    0.000626856f, 1.16926f, 1.65461f, 0.694554f, 0.00148894f, 8.98075e-06f, 0.0152206f, 0.051564f,
    1.28473f, 0.00378695f, 236.315f, 976.738f, 1974.1f, 2.33783f, 40.1326f, 559.376f,
    0.210793f, 0.33507f, 0.48088f, 6.81251e-06f, 16.9763f, 10.57f,
};

// No base factors have been learned for the patterns: each is 1.0, so a pattern weight from
// the weight file is used as it stands.
const std::array<float, PATTERN_COUNT> playout_pattern_base = [] {
    std::array<float, PATTERN_COUNT> base{};
    base.fill(1.0f);
    return base;
}();

float prepared_playout_weight(float weight, float base, float exponent) {
    const float product = weight * base;
    return static_cast<float>(std::pow(static_cast<double>(product), static_cast<double>(exponent)));
}

void prepare_playout_weights() {
    const float temperature = Settings::playout_weight_temperature;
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
