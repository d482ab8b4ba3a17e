// Test helpers for boards: positions from ASCII diagrams, point names, and a full invariant checker.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Board.h"

// A diagram lists the rows from the top; 'X' black, 'O' white, '.' or '+' empty; blanks are ignored.
using Diagram = std::vector<std::string>;

int diagram_size(const Diagram& diagram);

// Places the diagram's stones on a board already set up at the diagram's size. Works for any
// board class with place_stone(colour, vertex, captured); the diagram's strings must all have a
// liberty, so nothing is captured on the way.
template <typename B>
void place_diagram(B& board, const Diagram& diagram) {
    const int size = diagram_size(diagram);
    for (int row = 0; row < size; row++) {
        std::string line;
        for (char c : diagram[row]) {
            if (c != ' ') {
                line += c;
            }
        }
        for (int x = 0; x < size; x++) {
            if (line[x] == 'X' || line[x] == 'O') {
                bool captured = false;
                board.place_stone(line[x] == 'X' ? BLACK : WHITE, board.vertex_at(x, size - 1 - row),
                                  captured);
            }
        }
    }
}

// A set-up board holding the diagram, black to move.
Board board_from_diagram(const Diagram& diagram);

// The same diagram with black and white exchanged.
Diagram colours_swapped(Diagram diagram);

// "D4" (upper or lower case, no I) to a vertex of the board; "pass" to PASS.
int point(const Board& board, const std::string& text);

// Every invariant of a board: squares and border ring, string circles, ids, sizes and liberties
// against a flood fill, the empty list, the neighbour words, the stone counts and the sentinel.
testing::AssertionResult board_invariants_hold(const Board& board);

// The move a random game plays next for `color`: a random empty point, avoiding only suicides on
// points surrounded by opponent stones or border (which placement may not be given). Other
// suicides are played, to exercise their removal. PASS when no point qualifies.
template <typename B, typename Rng>
int random_placement(const B& board, int color, Rng& rng) {
    const uint16_t eye_mask = color == BLACK ? 0x40 : 0x4;
    const int count = board.empty_count;
    if (count == 0) {
        return PASS;
    }
    const int start = static_cast<int>(rng() % static_cast<unsigned>(count));
    for (int i = 0; i < count; i++) {
        const int vertex = board.empty_list[(start + i) % count];
        if ((board.neighbors[vertex] & eye_mask) && board.is_suicide(vertex, color)) {
            continue;
        }
        return vertex;
    }
    return PASS;
}

// What `print` writes through log_printf (to standard error when not quiet).
template <typename F>
std::string captured_log(F&& print) {
    testing::internal::CaptureStderr();
    print();
    return testing::internal::GetCapturedStderr();
}

// A position of any state class holding the diagram with `to_move` to play, hashes from scratch
// and its histories (if any) starting from it. T needs new_game; HistoryState and its heirs.
template <typename T>
T position_from_diagram(const Diagram& diagram, int to_move = BLACK, float komi = 7.5f) {
    T position;
    position.new_game(diagram_size(diagram), komi);
    place_diagram(position, diagram);
    position.set_to_move(to_move);
    position.hash = position.compute_hash();
    position.ko_hash = position.compute_ko_hash();
    position.ko_hash_history.assign(1, position.ko_hash);
    position.hash_history.assign(1, position.hash);
    return position;
}
