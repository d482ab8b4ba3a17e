// Which 3x3 raw codes can occur around an empty point, and which canonical codes get a pattern.
#pragma once

#include <cstdint>
#include <vector>

namespace PatternTableGenerator {

// Whether the raw code describes a neighbourhood that the playout policy can meet: a possible
// border shape, classes that agree with the stones seen, and no eye without an atari.
bool is_listed_raw_code(std::uint32_t code);

// Every listed raw code, in ascending order.
std::vector<std::uint32_t> listed_raw_codes();

// Whether the move is one into the opponent's eye that captures nothing (all four orthogonal
// squares border or an opponent stone with two or more liberties): such codes get no pattern.
bool is_eye_fill_without_capture(std::uint32_t code);

// The canonical codes (black to move) of the listed raw codes that get a pattern, ascending.
std::vector<std::uint32_t> pattern_codes(const std::vector<std::uint32_t>& raw_codes);

}  // namespace PatternTableGenerator
