// Test helpers for the playout policy: settings, positions from diagrams, candidate lists as text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/FastState.h"
#include "gtp/Settings.h"
#include "playout/MoveCandidate.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PatternTableAccess.h"

// The playout settings at their defaults when the settings have not been set up, and the pattern
// table built (which prepares the weights the candidate sources read).
inline void ensure_playout_settings() {
    if (Settings::playout_local_threshold == 0.0f) {
        Settings::playout_local_threshold = 32.0f;
    }
    if (Settings::playout_random_moves == 0) {
        Settings::playout_random_moves = 4;
    }
    pattern_table_for_tests();
}

// A settled 9x9 game: a black wall on E, a white wall on F, neither of which can die, and a dead
// white stone at B8 deep in black's area. Once B8 is off, black has 45 points to white's 36.
inline const Diagram SETTLED_WITH_DEAD_STONE = {
    ". . . . X O . . .",
    ". O . . X O . . .",
    ". . . . X O . . .",
    ". . . . X O . . .",
    ". . . . X O . . .",
    ". . . . X O . . .",
    ". . . . X O . . .",
    ". . . . X O . . .",
    ". . . . X O . . .",
};

// A position holding the diagram with `to_move` to play; `last` names the last move ("" for
// none, as after a new game) and `ko` the ko point ("" for none).
inline FastState state_from_diagram(const Diagram& diagram, int to_move, const std::string& last = "",
                                    float komi = 0.0f) {
    FastState state;
    state.setup(diagram_size(diagram));
    place_diagram(state, diagram);
    state.hash = state.compute_hash();
    state.ko_hash = state.compute_ko_hash();
    state.set_to_move(to_move);
    state.komi = komi;
    state.ko_square = PASS;
    state.last_move = last.empty() ? 0 : point(state, last);
    return state;
}

// A candidate as "point flags", the flags in hexadecimal: "C4 4400".
inline std::string candidate_text(const Board& board, const MoveCandidate& candidate) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%x", candidate.flags);
    return board.vertex_to_text(candidate.vertex) + " " + flags;
}

inline std::vector<std::string> candidate_texts(const Board& board, const std::vector<MoveCandidate>& list) {
    std::vector<std::string> texts;
    for (const MoveCandidate& candidate : list) {
        texts.push_back(candidate_text(board, candidate));
    }
    return texts;
}

// The product of the feature weights of every flag of a candidate made by a source (before
// weighing by its pattern).
inline float feature_product(std::uint32_t flags) {
    float product = 1.0f;
    bool first = true;
    for (int bit = 0; bit < 22; bit++) {
        if (flags & (1u << bit)) {
            product = first ? playout_feature_weights[static_cast<std::size_t>(bit)]
                            : product * playout_feature_weights[static_cast<std::size_t>(bit)];
            first = false;
        }
    }
    return product;
}
