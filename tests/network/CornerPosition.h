// Test positions for the networks: a small diagram placed in the bottom-left corner of a board.
#pragma once

#include "board/HistoryState.h"
#include "tests/board/BoardFixtures.h"

// A position of the given size holding the diagram in its bottom-left corner (the diagram's last
// row on the first line), `to_move` to play.
inline HistoryState corner_position(const Diagram& diagram, int to_move = BLACK, float komi = 7.5f,
                                    int size = 19) {
    HistoryState state;
    state.new_game(size, komi);
    const int rows = static_cast<int>(diagram.size());
    for (int row = 0; row < rows; row++) {
        int x = 0;
        for (char c : diagram[row]) {
            if (c == ' ') {
                continue;
            }
            if (c == 'X' || c == 'O') {
                bool captured = false;
                state.place_stone(c == 'X' ? BLACK : WHITE, state.vertex_at(x, rows - 1 - row), captured);
            }
            x++;
        }
    }
    state.set_to_move(to_move);
    return state;
}
