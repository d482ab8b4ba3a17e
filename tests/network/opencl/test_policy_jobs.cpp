// Staged policy evaluations of tree nodes as jobs: the node gets its probabilities before the
// call returns, with the ladder plane's points at 0, and both counters are back.
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/HistoryState.h"
#include "search/UCTTreeNode.h"
#include "tests/board/BoardFixtures.h"
#include "tests/network/CornerPosition.h"
#include "tests/network/opencl/DeviceFixture.h"
#include "network/opencl/OpenCLBackend.h"

namespace {

// White's C3 is in atari; its escape at D3 runs into a working ladder, so the ladder plane of
// white's policy marks D3. The diagram is the board's bottom-left corner.
const Diagram LADDER_CORNER = {
    ". . X . . .",
    ". X O . . .",
    ". . X X . .",
    ". . . . . .",
};

const UCTTreeNode* child_for(const UCTTreeNode& node, int vertex) {
    for (const UCTTreeNode* child = node.first_child; child != nullptr; child = child->next_sibling) {
        if (child->move == vertex) {
            return child;
        }
    }
    return nullptr;
}

TEST(PolicyJobs, TheNodeHasItsProbabilitiesWhenTheCallReturns) {
    Network& network = device_network();
    const HistoryState state = corner_position(LADDER_CORNER, WHITE, 7.5f, 19);
    const int escape = point(state, "D3");
    const int corner = point(state, "Q16");

    std::atomic<int32_t> nodes{0};
    UCTTreeNode node(state.total_stones[BLACK] + state.total_stones[WHITE]);
    std::vector<ScoredMove> children = {{1.0f, escape}, {0.5f, corner}};
    node.link_pattern_children(nodes, state, children, true);
    ASSERT_NE(child_for(node, escape), nullptr);

    const int pending = thread_context().pending_jobs.load();
    const int in_flight = Network::jobs_in_flight.load();
    node.policy_pending = true;  // as the staged expansion leaves it
    network.evaluate_policy_async(nodes, state, node, SYMMETRY_FIXED, 3);

    EXPECT_EQ(thread_context().pending_jobs.load(), pending);
    EXPECT_EQ(Network::jobs_in_flight.load(), in_flight);
    EXPECT_TRUE(node.policy_expanded);
    EXPECT_FALSE(node.policy_pending);
    EXPECT_EQ(node.policy_stage, 1);
    EXPECT_GT(nodes.load(), 2);  // new children from the policy
    // The first stage's probabilities are the priors: the escape's is 0 by the ladder plane.
    const UCTTreeNode* escape_child = child_for(node, escape);
    const UCTTreeNode* corner_child = child_for(node, corner);
    ASSERT_TRUE(escape_child != nullptr && corner_child != nullptr);
    EXPECT_EQ(escape_child->prior, 0.0f);
    float expected = -1.0f;
    for (const ScoredMove& move : network.evaluate_policy(state, SYMMETRY_FIXED, 3)) {
        if (move.vertex == corner) {
            expected = move.score;
        }
    }
    EXPECT_GT(expected, 0.0f);
    EXPECT_FLOAT_EQ(corner_child->prior, expected);
}

TEST(PolicyJobs, NothingIsEvaluatedOffThe19x19Board) {
    Network& network = device_network();
    const HistoryState state = corner_position(LADDER_CORNER, WHITE, 7.5f, 9);
    std::atomic<int32_t> nodes{0};
    UCTTreeNode node(state.total_stones[BLACK] + state.total_stones[WHITE]);
    network.evaluate_policy_async(nodes, state, node, SYMMETRY_FIXED, 0);
    EXPECT_EQ(node.first_child, nullptr);
    EXPECT_FALSE(node.policy_expanded);
    EXPECT_EQ(node.policy_stage, 0);
    EXPECT_EQ(nodes.load(), 0);
}

}  // namespace
