// The patterns that the prior-model trainer gives weights: those seen often enough.
#pragma once

#include <cstdint>
#include <vector>

#include "playout/TuneTeam.h"

// Fewest candidates with a pattern key for the key to be trained.
inline constexpr long long GOOD_PATTERN_MIN_COUNT = 5000;

// Counts the pattern key of every candidate of every team (played or not) and returns the keys
// counted at least `min_count` times, most counted first, equal counts in ascending key order.
// Prints "Good patterns: %d (original: %d)" through log_printf.
std::vector<std::int64_t> choose_good_patterns(const std::vector<TuneTeam>& teams,
                                               long long min_count = GOOD_PATTERN_MIN_COUNT);
