#include "playout/PriorWeights.h"

#include <algorithm>
#include <cstddef>

#include "board/Logging.h"
#include "playout/MoveFeatures.h"
#include "playout/PriorWeightData.h"

PriorWeights& PriorWeights::get_instance() {
    static PriorWeights instance = [] {
        PriorWeights loaded;
        loaded.load_defaults();
        return loaded;
    }();
    return instance;
}

void PriorWeights::load_defaults() {
    feature_weights.clear();
    pattern_weights.clear();
    feature_weights.reserve(prior_feature_defaults.size());
    for (double weight : prior_feature_defaults) {
        feature_weights.push_back(static_cast<float>(weight));
    }
    for (std::size_t i = 0; i < prior_pattern_keys.size(); i++) {
        pattern_weights.emplace(prior_pattern_keys[i], static_cast<float>(prior_pattern_defaults[i]));
    }
    log_printf("%d feature weights loaded, %d patterns\n", static_cast<int>(feature_weights.size()),
               static_cast<int>(pattern_weights.size()));
}

float PriorWeights::score(const MoveFeatures& features) const {
    const auto pattern = pattern_weights.find(features.pattern_key);
    float score = pattern == pattern_weights.end() ? 1.0f : pattern->second;
    const std::size_t bits = std::min(feature_weights.size(), features.features.size());
    for (std::size_t bit = 0; bit < bits; bit++) {
        if (features.features[bit]) {
            score *= feature_weights[bit];
        }
    }
    return score;
}
