// The playout policy's weights: one per candidate feature flag and one per 3x3 pattern.
#pragma once

#include <array>

#include "playout/PlayoutCode.h"

// The live weights. They start as the built-in values of playout/data/playout_weights.txt
// (defined in the generated PlayoutBuiltinWeights.cpp), become the prepared weights once
// prepare_playout_weights has run, and are overwritten in place by the playout-policy
// trainers. Read by every playout thread without locks.
extern std::array<float, playout_code::FEATURE_COUNT> playout_feature_weights;
extern std::array<float, playout_code::PATTERN_COUNT> playout_pattern_weights;

// The base factors that multiply the built-in weights, generated with them: the shipped
// feature weights' own bases, or 1.0 for every weight when the built-in file holds a
// trainer's finished weights (playout/data/playout_bases.txt chooses).
extern const std::array<float, playout_code::FEATURE_COUNT> playout_feature_base;
extern const std::array<float, playout_code::PATTERN_COUNT> playout_pattern_base;

// One prepared weight: (weight x base) in single precision, raised to `exponent` in double
// precision, stored in single precision.
float prepared_playout_weight(float weight, float base, float exponent);

// Turns every built-in weight into its prepared weight with the exponent
// 1 / Settings::playout_weight_temperature. Called once, by the construction of the pattern
// table, before any playout. Throws std::runtime_error when the temperature is not a positive
// number (the settings have not been set up).
void prepare_playout_weights();
