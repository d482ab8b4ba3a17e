/*
 * Keeps the weights of the prior model and multiplies them into a move's score. The shared
 * instance fills itself on first use through load_defaults, which passes the built-in tables to
 * assign; score then only looks weights up.
 */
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
    assign(prior_feature_defaults, prior_pattern_keys, prior_pattern_defaults);
    log_printf("%d feature weights loaded, %d patterns\n", static_cast<int>(feature_weights.size()),
               static_cast<int>(pattern_weights.size()));
}

void PriorWeights::assign(std::span<const double> features, std::span<const std::uint32_t> pattern_keys,
                          std::span<const double> pattern_values) {
    feature_weights.assign(features.begin(), features.end());
    // Needed because emplace leaves an existing key's weight unchanged, so old weights would
    // survive a reload.
    pattern_weights.clear();
    for (std::size_t i = 0; i < pattern_keys.size(); i++) {
        pattern_weights.emplace(pattern_keys[i], static_cast<float>(pattern_values[i]));
    }
}

float PriorWeights::score(const MoveFeatures& features) const {
    const auto pattern = pattern_weights.find(features.pattern_key);
    float score = pattern == pattern_weights.end() ? 1.0f : pattern->second;
    // A new object has no feature weights, so the loop does not run. Otherwise a pattern weight of
    // 2.0 with set bits weighing 0.5 and 3.0 gives 3.0.
    const std::size_t bits = std::min(feature_weights.size(), features.features.size());
    for (std::size_t bit = 0; bit < bits; bit++) {
        if (features.features[bit]) {
            score *= feature_weights[bit];
        }
    }
    return score;
}
