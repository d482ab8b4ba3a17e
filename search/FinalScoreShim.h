// TEMPORARY: the final score with dead stones removed, until the position classes carry their own.
#pragma once

#include "board/Board.h"
#include "board/FastState.h"

// Delete this file once FastState::final_score is in the tree, and call that instead.
//
// Black's area score less komi and handicap, positive when black leads; with `remove_dead` the
// stones that the playouts call dead are taken off first and black's playout win rate goes to
// `win_rate_out`.
inline float final_score_of(const FastState& position, float* win_rate_out, bool remove_dead) {
    Board copy = position;
    if (remove_dead) {
        const auto dead = position.find_dead_stones(win_rate_out);
        for (int vertex = 0; vertex < MAX_SQUARES; vertex++) {
            if (dead[vertex]) {
                copy.square[vertex] = EMPTY;
            }
        }
    }
    return copy.area_score(position.get_komi() + static_cast<float>(position.get_handicap()));
}
