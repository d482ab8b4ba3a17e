// The positions of a game, every one of them restorable, in memory that grows by a few hundred
// bytes a move instead of a whole position and its hash histories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/HistoryState.h"

class GameHistory {
public:
    // Entry k is the position after k moves of the game. Each entry but the first must be the
    // one before it with one move played by HistoryState::play_move (color and vertex as given
    // there, PASS and RESIGN included), and with any field of FastState changed freely in
    // between except the stones: what the move did to the board is replayed, every other field
    // is stored as it was. The hash histories of an entry are those of the first entry plus
    // one hash of each entry after it.
    void clear();
    void push_back(const HistoryState& position, int color, int vertex);
    // The first entry of a game (any position, whatever its histories hold).
    void push_back(const HistoryState& position) { push_back(position, EMPTY, PASS); }
    // Keeps the first `count` entries.
    void truncate(std::size_t count);

    std::size_t size() const { return moves.size(); }
    bool empty() const { return moves.empty(); }
    // The whole position of the entry, hash histories included; rebuilt from the nearest stored
    // position before it by replaying at most SPACING - 1 moves. Allocates.
    HistoryState operator[](std::size_t index) const;
    HistoryState front() const { return (*this)[0]; }
    HistoryState back() const { return (*this)[size() - 1]; }

    // Every SPACING-th entry is held whole (without its hash histories).
    static constexpr std::size_t SPACING = 32;

private:
    // What one entry keeps besides its move: the fields a move does not determine by itself.
    struct Entry {
        int color;
        int vertex;
        std::uint64_t hash;
        std::uint64_t ko_hash;
        float komi;
        int handicap;
        int passes;
        int ko_square;
        int movenum;
        int last_move;
        int prev_move;
        int to_move;
        bool last_was_capture;
    };
    static Entry entry_of(const HistoryState& position, int color, int vertex);
    static void restore_fields(FastState& position, const Entry& entry);

    std::vector<Entry> moves;
    std::vector<HistoryState> whole;  // entry k * SPACING, hash histories left empty
    // The hash histories of the last entry; an earlier entry's are a prefix of them.
    std::vector<std::uint64_t> ko_hashes;
    std::vector<std::uint64_t> hashes;
    std::size_t first_length = 0;  // length of the first entry's histories
};
