// The network singleton and the evaluation modes over the back end's one-symmetry forward passes.
#include "network/Network.h"

#include "board/FastState.h"
#include "network/NetworkTensors.h"

namespace {

constexpr int SYMMETRIES = 8;

}  // namespace

Network& Network::get_instance() {
    // Created and initialised by the first call (the main thread at start-up), never freed.
    static Network* const instance = [] {
        auto* network = new Network;
        network->initialize();
        return network;
    }();
    return *instance;
}

float Network::evaluate_value(const FastState& state, SymmetryMode mode) {
    if (state.get_board_size() != NETWORK_BOARD_SIZE) {
        return 0.5f;
    }
    NetworkPlanes planes;
    gather_value_planes(state, planes);
    if (mode == SYMMETRY_RANDOM) {
        return forward_value(planes, random_symmetry());
    }
    if (mode == SYMMETRY_FIXED) {
        return forward_value(planes, 0);
    }
    float sum = forward_value(planes, 0);
    for (int k = 1; k < SYMMETRIES; k++) {
        sum += forward_value(planes, k);
    }
    return sum * 0.125f;
}

std::vector<ScoredMove> Network::evaluate_policy(const FastState& state, SymmetryMode mode, int symmetry) {
    if (state.get_board_size() != NETWORK_BOARD_SIZE) {
        return {};
    }
    NetworkPlanes planes;
    const NetworkPlane* ladder = nullptr;
    gather_policy_planes(state, planes, &ladder);

    std::vector<ScoredMove> moves;
    if (mode == SYMMETRY_RANDOM) {
        moves = forward_policy(state, planes, random_symmetry());
    } else if (mode == SYMMETRY_FIXED) {
        moves = forward_policy(state, planes, symmetry);
    } else {
        moves = forward_policy(state, planes, 0);
        for (int k = 1; k < SYMMETRIES; k++) {
            // The same empty points in the same order under every symmetry.
            const std::vector<ScoredMove> more = forward_policy(state, planes, k);
            for (size_t i = 0; i < moves.size(); i++) {
                moves[i].score += more[i].score;
            }
        }
        for (ScoredMove& move : moves) {
            move.score *= 0.125f;
        }
    }
    drop_failing_escapes(moves, *ladder);
    return moves;
}
