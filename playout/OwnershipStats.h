// Who owned each point at the end of the playouts since the last reset, shared by all threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "board/BoardConstants.h"

class Board;

// Who owns a point of a finished playout: BLACK or WHITE for its stone or for an empty point
// that is that colour's eye as the playouts see eyes (Board::is_playout_eye), else EMPTY.
int playout_owner(const Board& final_position, int vertex);

// Every field changes only by atomic operations, so playouts of any thread add to it without a
// lock. Readers read single counters, with no snapshot across them.
class OwnershipStats {
public:
    // A private set, all counters 0, for a job whose positions must not share the process-wide
    // counters (the prior-model trainer describes several positions at once).
    OwnershipStats() = default;
    OwnershipStats(const OwnershipStats&) = delete;
    OwnershipStats& operator=(const OwnershipStats&) = delete;

    // The process-wide instance that the search and its callers use, created with all counters
    // 0 on the first call (thread-safe).
    static OwnershipStats& get_instance();

    // Clears every counter, one by one; playouts of other threads may go on adding meanwhile.
    void reset();

    // Counts one finished playout from its final position. Black's area is its stones and the
    // empty points that are black eyes as the playouts see them (Board::is_playout_eye).
    void add_playout(const Board& final_position, bool black_won, float score);

    // Playouts whose final position gave the point to black.
    std::array<std::atomic<int32_t>, MAX_SQUARES> black_owned{};
    // Playouts in which the point's final owner was the winner.
    std::array<std::atomic<int32_t>, MAX_SQUARES> winner_owned{};
    std::atomic<int32_t> playouts{0};
    std::atomic<int32_t> black_wins{0};
    std::atomic<double> score_sum{0.0};
};
