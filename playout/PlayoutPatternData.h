// The built-in lists of the playout patterns, generated at build time by datagen/pattern_table.
#pragma once

#include <array>
#include <cstdint>

#include "playout/PlayoutCode.h"

// Every raw code that can occur around a candidate point, ascending.
extern const std::array<std::uint32_t, playout_code::RAW_CODE_COUNT> playout_raw_codes;

// The canonical codes that have a pattern, ascending; the position of a code is its pattern index.
extern const std::array<std::uint32_t, playout_code::PATTERN_COUNT> playout_pattern_codes;

// One displacement per hash bucket, under which every listed raw code has a slot of its own.
extern const std::array<std::int32_t, playout_code::DISPLACEMENT_COUNT> playout_hash_displacements;
