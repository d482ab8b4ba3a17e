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
// The playout record has landed: the tree uses the real one.
#include "playout/Playout.h"

namespace landing_shim {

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
using landing_shim::PriorWeights;
