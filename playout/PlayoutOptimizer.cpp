// The optimizer step of the playout weights and the trainers' shared state.
#include "playout/PlayoutOptimizer.h"

#include <cmath>

#include "playout/PlayoutWeights.h"

// Moves all playout weights one step along a gradient that the trainers have summed beforehand.
// The step count, the bias corrections and the decay are worked out once per call, then
// step_weight applies them to one weight after another and updates that weight's two moments in
// place. The short overload runs the same step on the global weights, gradient and state.
PlayoutOptimizerState playout_optimizer_state;

namespace {

constexpr float BETA1 = 0.9f;
constexpr float BETA2 = 0.999f;
constexpr float LEARNING_RATE = 0.002f;
constexpr float EPSILON = 1e-8f;
constexpr float DECAY = 2e-7f;

struct StepFactors {
    float d;       // target - estimate
    float decay;   // 1 - DECAY |d|, applied to the logarithm of the weight
    float c1;      // bias corrections of the two moments
    float c2;
};

float step_weight(float weight, float g, float& m, float& v, const StepFactors& f) {
    m = BETA1 * m + (1.0f - BETA1) * g;
    v = BETA2 * v + (1.0f - BETA2) * g * g;
    const float root = v > 0.0f ? std::sqrt(f.c2 * v) : 0.0f;
    // EPSILON makes this 0 instead of 0/0 for a weight that has had no gradient yet.
    const float u = LEARNING_RATE * f.c1 * (BETA1 * m + (1.0f - BETA1) * g) / (root + EPSILON);
    if (f.d == 0.0f) {
        return weight;  // no step and no decay; exp(log w) need not give w back to the last bit
    }
    const float next = std::exp(std::log(weight) * f.decay + f.d * u);
    if (std::isnan(next)) {
        return MIN_PLAYOUT_WEIGHT;
    }
    // The lower bound keeps the weight above zero, so its logarithm is finite in the next step.
    return std::fmin(std::fmax(next, MIN_PLAYOUT_WEIGHT), MAX_PLAYOUT_WEIGHT);
}

float bias_correction(float beta, std::int32_t t) {
    const float power = static_cast<float>(std::pow(static_cast<double>(beta), static_cast<double>(t)));
    return 1.0f / (1.0f - power);
}

}  // namespace

void update_playout_weights(const PlayoutWeightGradient& gradient, PlayoutOptimizerState& state,
                            std::span<float, playout_code::FEATURE_COUNT> features,
                            std::span<float, playout_code::PATTERN_COUNT> patterns, float target, float estimate) {
    const float d = target - estimate;
    // Counted before use: with t = 0 the bias corrections would divide by zero.
    const std::int32_t t = ++state.step_count;
    const StepFactors factors{d, 1.0f - DECAY * std::fabs(d), bias_correction(BETA1, t), bias_correction(BETA2, t)};
    for (std::size_t k = 0; k < features.size(); ++k) {
        features[k] = step_weight(features[k], gradient.features[k], state.feature_first[k],
                                  state.feature_second[k], factors);
    }
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        patterns[i] = step_weight(patterns[i], gradient.patterns[i], state.pattern_first[i],
                                  state.pattern_second[i], factors);
    }
}

void update_playout_weights(float target, float estimate) {
    update_playout_weights(playout_weight_gradient, playout_optimizer_state, playout_feature_weights,
                           playout_pattern_weights, target, estimate);
}

void reset_playout_weights() {
    playout_feature_weights.fill(1.0f);
    playout_pattern_weights.fill(1.0f);
}
