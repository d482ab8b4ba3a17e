// How the search meets the CPU back end: every evaluation is complete when its call returns.
#include "board/FastState.h"
#include "network/Network.h"
#include "search/UCTTreeNode.h"

namespace {

// A policy evaluation costs far more on the host than on a device: children wait longer before
// their own expansion, so that more of the time goes to playouts.
constexpr int PATTERN_EXPAND_VISITS_WITH_NETS = 60;

}  // namespace

bool Network::may_start_policy_stage() {
    return true;
}

void Network::evaluate_policy_stage(std::atomic<int32_t>& node_counter, const FastState& state,
                                    UCTTreeNode& node, int symmetry) {
    node.apply_policy(node_counter, state, evaluate_policy(state, SYMMETRY_FIXED, symmetry), false);
}

void Network::wait_for_jobs() {}

int Network::pattern_expand_visits_with_nets() {
    return PATTERN_EXPAND_VISITS_WITH_NETS;
}
