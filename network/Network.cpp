// The network singleton and the evaluation modes over the back end's one-symmetry forward passes.
#include "network/Network.h"

#include "board/FastState.h"
#include "board/GameClock.h"
#include "network/NetworkTensors.h"

namespace {

constexpr int SYMMETRIES = 8;

}  // namespace

Network& Network::get_instance() {
    // Created and initialised by the first call (the main thread at start-up), never freed.
    static Network* const instance = [] {
        auto* network = new Network;
        // Runs inside the static's initialiser, so a thread that arrives during the first call
        // waits there and cannot get the instance before initialize has returned.
        network->initialize();
        return network;
    }();
    return *instance;
}

float Network::evaluate_value(const FastState& state, SymmetryMode mode) {
    if (mode == SYMMETRY_MEAN) {
        return evaluate_value_mean(state, nullptr);
    }
    if (state.get_board_size() != NETWORK_BOARD_SIZE) {
        return 0.5f;
    }
    NetworkPlanes planes;
    gather_value_planes(state, planes);
    return forward_value(planes, mode == SYMMETRY_RANDOM ? random_symmetry() : 0);
}

namespace {

// Whether another symmetry may be taken after `taken` of them, the last one from `started`.
bool another_symmetry(int taken, ClockStamp started, const OutOfTime& out_of_time) {
    // The count is tested first, so nothing is asked after the eighth symmetry. An empty
    // out_of_time means no deadline, and all eight are taken.
    return taken < SYMMETRIES &&
           !(out_of_time && out_of_time(ClockStamp::centis_between(started, ClockStamp())));
}

}  // namespace

float Network::evaluate_value_mean(const FastState& state, const OutOfTime& out_of_time) {
    if (state.get_board_size() != NETWORK_BOARD_SIZE) {
        return 0.5f;
    }
    NetworkPlanes planes;
    gather_value_planes(state, planes);
    ClockStamp started;
    float sum = forward_value(planes, 0);
    int taken = 1;
    for (; another_symmetry(taken, started, out_of_time); taken++) {
        // Restarted for each pass, so out_of_time is given the length of the latest pass alone and
        // not the running total.
        started = ClockStamp();
        sum += forward_value(planes, taken);
    }
    // Divides by the passes really taken: 0.5, 0.6 and 0.7 from an early stop after three give 1.8
    // / 3 = 0.6.
    return sum / static_cast<float>(taken);
}

std::vector<ScoredMove> Network::evaluate_policy_mean(const FastState& state, const OutOfTime& out_of_time) {
    if (state.get_board_size() != NETWORK_BOARD_SIZE) {
        return {};
    }
    NetworkPlanes planes;
    // Will point into planes, so planes must stay alive and unresized until drop_failing_escapes
    // has read it.
    const NetworkPlane* ladder = nullptr;
    gather_policy_planes(state, planes, &ladder);
    ClockStamp started;
    std::vector<ScoredMove> moves = forward_policy(state, planes, 0);
    int taken = 1;
    for (; another_symmetry(taken, started, out_of_time); taken++) {
        started = ClockStamp();
        // The same empty points in the same order under every symmetry.
        const std::vector<ScoredMove> more = forward_policy(state, planes, taken);
        // Adding by index is enough because both lists come from the same state and so pair up
        // point by point.
        for (size_t i = 0; i < moves.size(); i++) {
            moves[i].score += more[i].score;
        }
    }
    const float share = 1.0f / static_cast<float>(taken);
    for (ScoredMove& move : moves) {
        move.score *= share;
    }
    // Filtering once after the averaging is enough, since the plane is in board order whatever the
    // symmetry. The remaining scores are not rescaled, so they may sum to less than 1.
    drop_failing_escapes(moves, *ladder);
    return moves;
}

std::vector<ScoredMove> Network::evaluate_policy(const FastState& state, SymmetryMode mode, int symmetry) {
    if (mode == SYMMETRY_MEAN) {
        return evaluate_policy_mean(state, nullptr);
    }
    if (state.get_board_size() != NETWORK_BOARD_SIZE) {
        return {};
    }
    NetworkPlanes planes;
    const NetworkPlane* ladder = nullptr;
    gather_policy_planes(state, planes, &ladder);
    // In fixed mode the caller's symmetry is used unchecked and must be 0..7; the -1 that other
    // modes pass is never read.
    std::vector<ScoredMove> moves =
        forward_policy(state, planes, mode == SYMMETRY_RANDOM ? random_symmetry() : symmetry);
    drop_failing_escapes(moves, *ladder);
    return moves;
}
