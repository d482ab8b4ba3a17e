// Test helpers for game records: boards as diagrams, so that a failing test shows the position.
#pragma once

#include <string>
#include <vector>

#include "board/Board.h"

// Rows from the top, points separated by blanks: 'X' black, 'O' white, '.' empty.
using Diagram = std::vector<std::string>;

inline Diagram diagram_of(const Board& board) {
    const int size = board.get_board_size();
    Diagram rows;
    for (int y = size - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < size; ++x) {
            const int color = board.get_color(board.vertex_at(x, y));
            if (x > 0) {
                row += ' ';
            }
            row += color == BLACK ? 'X' : color == WHITE ? 'O' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}
