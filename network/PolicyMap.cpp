// The policy printed as a board of per-mille values, with the list of the moves it favours.
#include <algorithm>
#include <cstdio>
#include <string>

#include "board/FastState.h"
#include "board/Logging.h"
#include "network/Network.h"

namespace {

// The top list stops once the moves shown hold this much of the probability...
constexpr float TOP_MOVES_SHARE = 0.85f;
// ...or at the first move below this.
constexpr float TOP_MOVES_SMALLEST = 0.01f;

float probability_at(const std::vector<ScoredMove>& moves, int vertex) {
    const auto found = std::find_if(moves.begin(), moves.end(),
                                    [vertex](const ScoredMove& move) { return move.vertex == vertex; });
    return found == moves.end() ? 0.0f : found->score;
}

}  // namespace

void Network::print_policy_map(const FastState& state, std::vector<ScoredMove> moves, bool top) {
    std::vector<std::string> rows;
    for (int y = 0; y < NETWORK_BOARD_SIZE; y++) {
        std::string row;
        for (int x = 0; x < NETWORK_BOARD_SIZE; x++) {
            const float per_mille = probability_at(moves, state.vertex_at(x, y)) * 1000.0f;
            char cell[16];
            std::snprintf(cell, sizeof(cell), "%3d ", static_cast<int>(per_mille));
            row += cell;
        }
        rows.push_back(row);
    }
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        log_printf("%s\n", row->c_str());
    }
    if (!top) {
        return;
    }
    // Best first; equal probabilities put the larger vertex first.
    std::sort(moves.begin(), moves.end(), [](const ScoredMove& a, const ScoredMove& b) { return b < a; });
    float shown = 0.0f;
    for (const ScoredMove& move : moves) {
        if (shown >= TOP_MOVES_SHARE || move.score < TOP_MOVES_SMALLEST) {
            break;
        }
        log_printf("%1.3f (%s)\n", move.score, state.vertex_to_text(move.vertex).c_str());
        shown += move.score;
    }
}
