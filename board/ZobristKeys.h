// The hashing keys: process-wide tables of 64-bit keys, filled once at start-up, read-only afterwards.
#pragma once

#include <array>
#include <cstdint>

#include "board/BoardConstants.h"

class RandomSource;

// Starting value of the position hash, the ko hash and each symmetric hash.
constexpr uint64_t ZOBRIST_START = 0x1234567887654321ULL;
// Xored into the position hash and each symmetric hash when black is to move.
constexpr uint64_t ZOBRIST_BLACK_TO_MOVE = 0xABCDABCDABCDABCDULL;

namespace ZobristKeys {

// Prisoner counts from 0 to this number minus one have keys of their own.
constexpr int PRISONER_COUNTS = 2 * MAX_SQUARES;

// Indexed by colour (BLACK, WHITE, EMPTY, BORDER), then vertex.
inline std::array<std::array<uint64_t, MAX_SQUARES>, 4> point_keys;
// Indexed by colour, then that colour's prisoner count.
inline std::array<std::array<uint64_t, PRISONER_COUNTS>, 2> prisoner_keys;
// Indexed by consecutive passes, 0 to 4.
inline std::array<uint64_t, 5> pass_keys;

// Fills every table from the generator in a fixed order.
void init(RandomSource& generator);

// The engine's keys: init from a generator seeded 5489, the same in every run and build (the
// compiled-in opening library depends on it). The start-up calls it once, before any position
// is hashed.
void init_engine_keys();

// The key of a prisoner count; counts beyond the table share its last key.
inline uint64_t prisoner_key(int color, int count) {
    return prisoner_keys[color][count < PRISONER_COUNTS ? count : PRISONER_COUNTS - 1];
}

}  // namespace ZobristKeys
