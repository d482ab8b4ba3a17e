// A Board with its 64-bit position hash and ko hash, kept up to date by its own stone placement.
#pragma once

#include <array>
#include <cstdint>

#include "board/Board.h"

class HashedBoard : public Board {
public:
    // As Board::place_stone, for any empty point (a suicide removes its string again), with both
    // hashes kept in step. Returns the simple-ko point, or PASS.
    int place_stone(int color, int vertex, bool& captured);

    // The position hash for the given count of consecutive passes, and the ko hash, from scratch.
    uint64_t compute_hash(int passes = 0) const;
    uint64_t compute_ko_hash() const;

    // The position hash (without passes) under each of the eight board symmetries.
    std::array<uint64_t, 8> symmetric_hashes() const;
    // The smallest symmetric hash: shared by positions that are rotations or mirrors of each other.
    uint64_t book_key() const;
    // The ko hash after `color` plays `vertex` and captures; the current ko hash for a pass.
    // Suicide is not considered. Changes nothing.
    uint64_t ko_hash_after(int color, int vertex) const;

    uint64_t get_hash() const { return hash; }
    uint64_t get_ko_hash() const { return ko_hash; }

    // Stones, prisoners, side to move and passes.
    uint64_t hash = 0;
    // Stones only.
    uint64_t ko_hash = 0;
};
