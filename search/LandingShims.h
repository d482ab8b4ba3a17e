// TEMPORARY stand-ins for the playout result record and the prior model, until their own headers land.
#pragma once

// Delete this file, and include the real headers in its place, once the playout record and the
// prior model (with the move features, the influence maps and the legal-move list) are in the
// tree. The stand-ins live in their own namespace, so that a source seeing both fails to compile
// instead of mixing two definitions.

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "board/BoardConstants.h"
#include "board/FastState.h"

namespace landing_shim {

// The fields of a simulation's result record that the tree reads and writes.
struct Playout {
    bool finished = false;
    float score_fraction = 0.0f;  // final score / board points, positive when Black wins
    float score = 0.0f;
    bool has_value = false;
    float value = 0.0f;  // a value-network result, Black's view
    // Per colour, the points it played first among the first moves of the playout.
    std::array<std::bitset<MAX_SQUARES>, 2> first_moves{};
};

// No features yet: every candidate looks the same to the stand-in prior model.
struct MoveFeatures {
    int32_t pattern_key = 0;
    std::bitset<110> features;

    void gather(const FastState& /*position*/, const std::vector<int>& /*influence*/,
                const std::vector<int>& /*territory*/, int /*vertex*/) {}
};

// Scores every move 1, so the expansions order their candidates by vertex alone.
class PriorWeights {
public:
    static PriorWeights& get_instance() {
        static PriorWeights weights;
        return weights;
    }
    float score(const MoveFeatures& /*features*/) const { return 1.0f; }
};

inline std::vector<int> influence_map(const Board& /*board*/) {
    return std::vector<int>(MAX_SQUARES, 0);
}
inline std::vector<int> territory_map(const Board& /*board*/) {
    return std::vector<int>(MAX_SQUARES, 0);
}

// The empty points that are neither the ko point nor suicide, in empty-list order, then PASS.
inline std::vector<int> legal_moves(const FastState& state, int color) {
    std::vector<int> moves;
    for (int i = 0; i < state.empty_count; i++) {
        const int vertex = state.empty_list[i];
        if (vertex != state.get_ko_square() && !state.is_suicide(vertex, color)) {
            moves.push_back(vertex);
        }
    }
    moves.push_back(PASS);
    return moves;
}

}  // namespace landing_shim

using landing_shim::MoveFeatures;
using landing_shim::Playout;
using landing_shim::PriorWeights;
