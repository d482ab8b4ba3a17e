// The point numbering of every network tensor and the eight symmetries of the square board.
#pragma once

#include <array>

// Points of the 19x19 board the networks read, numbered y * 19 + x from the bottom row.
inline constexpr int NETWORK_BOARD_SIZE = 19;
inline constexpr int NETWORK_POINTS = NETWORK_BOARD_SIZE * NETWORK_BOARD_SIZE;
// Input planes of either network.
inline constexpr int NETWORK_INPUT_PLANES = 32;

// Point index of a vertex of a 19x19 board (meaningless for other sizes).
constexpr int point_index(int vertex) {
    return vertex % (NETWORK_BOARD_SIZE + 2) + vertex / (NETWORK_BOARD_SIZE + 2) * NETWORK_BOARD_SIZE - 20;
}

// Index of the point that symmetry k (0..7) takes (x, y) to: k >= 4 transposes first, then
// k mod 4 mirrors the columns (2, 3) and the rows (1, 3).
constexpr int symmetry_index(int k, int x, int y) {
    const int t = k < 4 ? k : k - 4;
    const int a = k < 4 ? x : y;
    const int b = k < 4 ? y : x;
    const int mapped_x = (t == 0 || t == 1) ? a : NETWORK_BOARD_SIZE - 1 - a;
    const int mapped_y = (t == 0 || t == 2) ? b : NETWORK_BOARD_SIZE - 1 - b;
    return mapped_y * NETWORK_BOARD_SIZE + mapped_x;
}

// The symmetry that undoes symmetry k: only the two quarter turns (5 and 6) are not their own.
inline constexpr std::array<int, 8> inverse_symmetry = {0, 1, 2, 3, 4, 6, 5, 7};
