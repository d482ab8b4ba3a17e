// NETWORKS NOT BUILT YET: stand-in evaluations with the answers of a board the networks do not
// cover. Network::available() is false, so the search never calls them.
#include "network/Network.h"

Network& Network::get_instance() {
    static Network network;
    return network;
}

bool Network::available() {
    return false;
}

float Network::evaluate_value(const FastState& /*state*/, SymmetryMode /*mode*/) {
    return 0.5f;
}

std::vector<ScoredMove> Network::evaluate_policy(const FastState& /*state*/, SymmetryMode /*mode*/,
                                                 int /*symmetry*/) {
    return {};
}

#ifdef USE_OPENCL
void Network::evaluate_policy_async(std::atomic<int32_t>& /*node_counter*/, const FastState& /*state*/,
                                    UCTTreeNode& /*node*/, SymmetryMode /*mode*/, int /*symmetry*/) {
}
#endif
