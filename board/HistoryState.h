// A position with the position and ko hashes of every position since the start, for repetition tests.
#pragma once

#include <cstdint>
#include <vector>

#include "board/FastState.h"

class HistoryState : public FastState {
public:
    // An empty board of size 2..MAX_BOARD_SIZE, black to move, no handicap, hashes from scratch,
    // histories holding just this position. The playout scratch lists are left as they are.
    void new_game(int size, float new_komi);
    // new_game with the current size and komi.
    void restart_game();

    // FastState::play_move, then both histories grow by the new position.
    void play_move(int color, int vertex);
    void play_move(int vertex);

    // Positional superko over stones only: whether the ko hash occurs anywhere in the history,
    // the current position included.
    bool repeats_position(uint64_t ko_hash_value) const;

    std::vector<uint64_t> ko_hash_history;
    std::vector<uint64_t> hash_history;
};
