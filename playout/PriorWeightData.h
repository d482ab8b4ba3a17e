// The built-in prior-model weights, generated at build time from playout/data/prior_weights.txt
// by datagen/prior_weights.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "playout/PriorWeightFile.h"

// One weight per feature bit, in bit order.
extern const std::array<double, PRIOR_FEATURE_COUNT> prior_feature_defaults;
// Distinct 24-bit pattern keys, and their weights in the same order.
extern const std::span<const std::uint32_t> prior_pattern_keys;
extern const std::span<const double> prior_pattern_defaults;
