// Test helpers for the capture prover: positions from diagrams and the prover's log lines.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/HistoryState.h"
#include "tests/board/BoardFixtures.h"

// A position holding the diagram with `to_move` to play, no passes and no ko, its histories
// holding just this position.
inline HistoryState position_from_diagram(const Diagram& diagram, int to_move) {
    HistoryState state;
    state.new_game(diagram_size(diagram), 7.5f);
    place_diagram(state, diagram);
    state.set_to_move(to_move);
    state.ko_square = PASS;
    state.hash = state.compute_hash();
    state.ko_hash = state.compute_ko_hash();
    state.hash_history = {state.hash};
    state.ko_hash_history = {state.ko_hash};
    return state;
}

// A board of `size` with `corner` in its lower left corner, the rest empty.
inline Diagram lower_left_corner(int size, const Diagram& corner) {
    const std::string empty_row(static_cast<std::size_t>(size), '.');
    Diagram rows(static_cast<std::size_t>(size) - corner.size(), empty_row);
    for (const std::string& row : corner) {
        std::string line;
        for (char c : row) {
            if (c != ' ') {
                line += c;
            }
        }
        rows.push_back(line + empty_row.substr(line.size()));
    }
    return rows;
}

// Black A1 B1 in atari on 9x9, its last liberty C1; the white wall has five liberties.
inline const Diagram TWO_STONES_IN_ATARI = lower_left_corner(9, {
    "O O O",
    "X X .",
});

// The diagnostic lines that `action` writes, without their line breaks.
template <typename Action>
std::vector<std::string> logged_lines(Action action) {
    testing::internal::CaptureStderr();
    action();
    std::istringstream text(testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The last line of one group's search: "P: %d D: %d Iter: %d PV: %s".
inline std::string result_line(const std::vector<std::string>& lines) {
    return lines.empty() ? std::string() : lines.back();
}
