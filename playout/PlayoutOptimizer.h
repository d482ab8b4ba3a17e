// The optimizer step of the playout weights: a Nesterov-momentum form of Adam in log space.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "playout/PlayoutCode.h"
#include "playout/PlayoutWeightGradient.h"

// The moments of every playout weight and the number of steps made.
struct PlayoutOptimizerState {
    std::array<float, playout_code::FEATURE_COUNT> feature_first{};
    std::array<float, playout_code::FEATURE_COUNT> feature_second{};
    std::array<float, playout_code::PATTERN_COUNT> pattern_first{};
    std::array<float, playout_code::PATTERN_COUNT> pattern_second{};
    std::int32_t step_count = 0;
};

// The trainers' optimizer state, zero at program start and never reset, so that a second
// training command goes on from where the first one stopped.
extern PlayoutOptimizerState playout_optimizer_state;

// The bounds every weight is kept within after a step.
constexpr float MIN_PLAYOUT_WEIGHT = 1e-12f;
constexpr float MAX_PLAYOUT_WEIGHT = 1e12f;

// One step of every weight, the feature weights first, with the gradient (read, not cleared)
// and d = target - estimate: the moments always follow the raw gradient, d scales the step
// and pulls every weight towards 1 by the factor 1 - 2e-7 |d| on its logarithm. Results are
// clamped to [MIN_PLAYOUT_WEIGHT, MAX_PLAYOUT_WEIGHT]; one that is not a number becomes
// MIN_PLAYOUT_WEIGHT.
void update_playout_weights(const PlayoutWeightGradient& gradient, PlayoutOptimizerState& state,
                            std::span<float, playout_code::FEATURE_COUNT> features,
                            std::span<float, playout_code::PATTERN_COUNT> patterns, float target, float estimate);

// The same step on the live playout weights with the trainers' gradient and state.
void update_playout_weights(float target, float estimate);

// Sets every live playout weight to 1.0, the trainers' starting point; the weights prepared at
// start-up are replaced and from then on used as they are.
void reset_playout_weights();
