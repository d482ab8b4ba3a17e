// STAND-INS until the OpenCL back end defines these: evaluations answer as on a board the
// networks do not cover, and a staged expansion merges nothing.
#include <thread>

#include "network/Network.h"

void Network::initialize() {}

float Network::forward_value(const NetworkPlanes& /*planes*/, int /*k*/) {
    return 0.5f;
}

std::vector<ScoredMove> Network::forward_policy(const FastState& /*state*/, const NetworkPlanes& /*planes*/,
                                                int /*k*/) {
    return {};
}

void Network::evaluate_policy_async(std::atomic<int32_t>& /*node_counter*/, const FastState& /*state*/,
                                    UCTTreeNode& /*node*/, SymmetryMode /*mode*/, int /*symmetry*/) {}

bool Network::may_start_policy_stage() {
    return true;
}

void Network::evaluate_policy_stage(std::atomic<int32_t>& node_counter, const FastState& state,
                                    UCTTreeNode& node, int symmetry) {
    evaluate_policy_async(node_counter, state, node, SYMMETRY_FIXED, symmetry);
}

void Network::wait_for_jobs() {
    while (jobs_in_flight.load() != 0) {
        std::this_thread::yield();
    }
}

int Network::pattern_expand_visits_with_nets() {
    return 15;
}
