// Policy-network expansion of tree nodes: the merge of a policy into the children, the filter in
// front of it and the staging of evaluations by visits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "board/HistoryState.h"
#include "gtp/Settings.h"
#include "network/Network.h"
#include "search/UCTTreeNode.h"
#include "tests/board/BoardFixtures.h"
#include "tests/search/SearchFixtures.h"

namespace {

// GoogleTest builds a new fixture object for each test, so node, counter and position start fresh
// while the static Settings carry over.
class PolicyExpansionTest : public SearchSettingsTest {
protected:
    void SetUp() override {
        SearchSettingsTest::SetUp();
        // The step is saved before it is overwritten and put back before the base class tears
        // down. The tests below derive visit limits from the pinned value: stage 3 begins at 3 *
        // 350 = 1050.
        saved_step = Settings::policy_reexpand_step;
        Settings::policy_reexpand_step = 350;
        Settings::policy_expand_visits = 25;
        Settings::pattern_expand_visits = 15;
        position.new_game(19, 7.5f);
    }
    void TearDown() override {
        Settings::policy_reexpand_step = saved_step;
        SearchSettingsTest::TearDown();
    }

    // The first `count` points of row 9 onwards, as vertices in increasing order.
    std::vector<int> points(int count) const {
        std::vector<int> vertices;
        for (int i = 0; i < count; i++) {
            // Point 19 wraps to the start of row index 10, so 40 points fill two rows and two
            // points of a third. Row index 18 is the last on this board, which limits count to
            // 190.
            vertices.push_back(position.vertex_at(i % 19, 9 + i / 19));
        }
        return vertices;
    }

    static float prior_of(const UCTTreeNode& node, int move) {
        for (const UCTTreeNode* child = node.first_child; child != nullptr; child = child->next_sibling) {
            if (child->move == move) {
                return child->prior;
            }
        }
        // A prior is never negative in these tests, so -1 can only mean that the move has no
        // child.
        return -1.0f;
    }

    HistoryState position;
    std::atomic<int32_t> nodes{0};
    UCTTreeNode node{0};

private:
    int saved_step = 0;
};

// Of 40 equal moves the five smallest vertices fall away. The linked moves are sorted before the
// comparison because only the chosen set matters here, not its order.
TEST_F(PolicyExpansionTest, EqualProbabilitiesAtTheCutKeepTheLargerVertices) {
    const std::vector<int> vertices = points(40);
    std::vector<ScoredMove> moves;
    for (int vertex : vertices) {
        moves.push_back({0.01f, vertex});
    }
    std::reverse(moves.begin(), moves.end());  // the merge sorts the list itself
    node.link_policy_children(nodes, position, moves, false);

    std::vector<int> linked = child_moves(node);
    std::sort(linked.begin(), linked.end());
    EXPECT_EQ(linked, std::vector<int>(vertices.begin() + 5, vertices.end()));
    EXPECT_EQ(nodes.load(), 35);
    EXPECT_TRUE(node.expanded.load());
    EXPECT_TRUE(node.policy_expanded);
    EXPECT_FALSE(node.policy_pending);
    EXPECT_EQ(node.policy_stage, 1);
}

TEST_F(PolicyExpansionTest, AMoveRanked36thJoinsOnlyIfAlreadyAChild) {
    const std::vector<int> vertices = points(37);
    const int old_child = vertices[0];
    const int outsider = vertices[1];
    // A child is written as move, then prior, while a ScoredMove below is written as score, then
    // vertex.
    link_children(node, {{old_child, 0.5f}});
    node.policy_stage = 1;

    // 35 moves above both; the old child and the outsider rank 36th and 37th.
    std::vector<ScoredMove> moves = {{0.002f, old_child}, {0.001f, outsider}};
    for (size_t i = 2; i < vertices.size(); i++) {
        moves.push_back({0.02f + 0.001f * static_cast<float>(i), vertices[i]});
    }
    node.link_policy_children(nodes, position, moves, false);

    EXPECT_EQ(prior_of(node, outsider), -1.0f);
    // Stage 1: the mean of the first stage's 0.5 and this one's 0.002.
    EXPECT_FLOAT_EQ(prior_of(node, old_child), 0.5f * 0.5f + 0.5f * 0.002f);
    // The old child is already in the tree and is not counted again, so 36 children result in a
    // count of only 35.
    EXPECT_EQ(nodes.load(), 35);
    EXPECT_EQ(node.policy_stage, 2);
    // Best prior first.
    std::vector<float> priors;
    for (const UCTTreeNode* child = node.first_child; child != nullptr; child = child->next_sibling) {
        priors.push_back(child->prior);
    }
    EXPECT_TRUE(std::is_sorted(priors.rbegin(), priors.rend()));
    // Averaging leaves the old child at 0.251, still far above the best newcomer at 0.02 + 0.036 =
    // 0.056, so it leads although this policy ranked it 36th.
    EXPECT_EQ(node.first_child->move, old_child);
}

TEST_F(PolicyExpansionTest, ASynchronousMergeReplacesPriorsAndEndsTheStages) {
    const std::vector<int> vertices = points(2);
    link_children(node, {{vertices[0], 0.4f}, {vertices[1], 0.3f}});
    // At this stage an ordinary merge would average with the earlier priors. The synchronous one
    // discards 0.4 and 0.3 and moves straight to the last stage, 8.
    node.policy_stage = 2;
    std::vector<ScoredMove> moves = {{0.1f, vertices[0]}, {0.6f, vertices[1]}};
    node.link_policy_children(nodes, position, moves, true);
    EXPECT_FLOAT_EQ(prior_of(node, vertices[0]), 0.1f);
    EXPECT_FLOAT_EQ(prior_of(node, vertices[1]), 0.6f);
    EXPECT_EQ(node.policy_stage, 8);
}

TEST_F(PolicyExpansionTest, ThePassChildsPriorIsZeroAfterTheFirstMerge) {
    const std::vector<int> vertices = points(3);
    link_children(node, {{PASS, 0.9f}, {vertices[0], 0.05f}});
    // The policy list holds no pass, so the pass child loses its 0.9 and sorts last. The other old
    // child takes 0.5 outright, because priors from before the first merge do not enter an
    // average.
    node.apply_policy(nodes, position, {{0.5f, vertices[0]}, {0.3f, vertices[1]}, {0.2f, vertices[2]}}, false);
    EXPECT_EQ(prior_of(node, PASS), 0.0f);
    EXPECT_FLOAT_EQ(prior_of(node, vertices[0]), 0.5f);
    EXPECT_EQ(child_moves(node), (std::vector<int>{vertices[0], vertices[1], vertices[2], PASS}));
}

TEST_F(PolicyExpansionTest, TheFilterDropsOwnEyesAndSuicides) {
    // Black to move: A1 is black's own eye, T19 surrounded by white is a suicide, C3 is fine.
    HistoryState state;
    state.new_game(19, 7.5f);
    bool captured = false;
    state.place_stone(BLACK, state.vertex_at(1, 0), captured);
    state.place_stone(BLACK, state.vertex_at(0, 1), captured);
    state.place_stone(BLACK, state.vertex_at(1, 1), captured);
    state.place_stone(WHITE, state.vertex_at(17, 18), captured);
    state.place_stone(WHITE, state.vertex_at(18, 17), captured);
    // The filter judges eyes and suicides for the side to move, so this must be set after the
    // stones are placed.
    state.set_to_move(BLACK);
    const int eye = state.vertex_at(0, 0);
    const int suicide = state.vertex_at(18, 18);
    const int open = state.vertex_at(2, 2);
    node.apply_policy(nodes, state, {{0.3f, eye}, {0.3f, suicide}, {0.4f, open}}, false);
    std::vector<int> linked = child_moves(node);
    std::sort(linked.begin(), linked.end());
    // The pass joins although the policy did not list it.
    EXPECT_EQ(linked, (std::vector<int>{PASS, open}));
}

TEST_F(PolicyExpansionTest, ASynchronousCallOnAPolicyExpandedNodeDoesNothing) {
    node.policy_expanded = true;
    node.policy_stage = 3;
    // This is well past the 1050 visits that stage 3 asks for, so only the policy_expanded flag
    // can hold the call back.
    node.visits = 5000;
    node.expand_by_policy(nodes, position, true);
    EXPECT_EQ(node.policy_stage, 3);
    EXPECT_EQ(node.first_child, nullptr);
    EXPECT_FALSE(node.policy_pending);
}

TEST_F(PolicyExpansionTest, StageThreeStartsAt1050VisitsWithSymmetryThree) {
    node.policy_stage = 3;
    node.visits = 1049;
    node.expand_by_policy(nodes, position, false);
    EXPECT_EQ(node.policy_stage, 3);
    EXPECT_FALSE(node.policy_pending);
    EXPECT_EQ(node.first_child, nullptr);

    node.visits = 1050;
    node.expand_by_policy(nodes, position, false);
    // Merged before the call returns: 35 new children straight from the symmetry-3 policy.
    EXPECT_EQ(node.policy_stage, 4);
    EXPECT_FALSE(node.policy_pending);
    // The symmetry index equals the stage number. The children are new, so their priors can be
    // compared directly with a fresh evaluation; after the ascending sort the best move is at the
    // back.
    std::vector<ScoredMove> expected = Network::get_instance().evaluate_policy(position, SYMMETRY_FIXED, 3);
    std::sort(expected.begin(), expected.end());
    ASSERT_NE(node.first_child, nullptr);
    EXPECT_EQ(node.first_child->move, expected.back().vertex);
    EXPECT_FLOAT_EQ(node.first_child->prior, expected.back().score);
    EXPECT_EQ(nodes.load(), 35);
}

TEST_F(PolicyExpansionTest, APendingNodeIsNotEvaluatedAgain) {
    // A pending evaluation blocks both kinds of call, and neither may clear the flag, since that
    // is left to the merge that ends it.
    node.policy_pending = true;
    node.visits = 5000;
    node.expand_by_policy(nodes, position, false);
    node.expand_by_policy(nodes, position, true);
    EXPECT_EQ(node.policy_stage, 0);
    EXPECT_TRUE(node.policy_pending);
    EXPECT_EQ(node.first_child, nullptr);
}

TEST_F(PolicyExpansionTest, TheRootsSynchronousExpansionIsTheMeanPolicyAtStageEight) {
    // The node has no visits yet: a synchronous call does not wait for a visit count.
    node.expand_by_policy(nodes, position, true);
    EXPECT_EQ(node.policy_stage, 8);
    std::vector<ScoredMove> expected = Network::get_instance().evaluate_policy(position, SYMMETRY_MEAN, -1);
    std::sort(expected.begin(), expected.end());
    ASSERT_NE(node.first_child, nullptr);
    EXPECT_EQ(node.first_child->move, expected.back().vertex);
    EXPECT_FLOAT_EQ(node.first_child->prior, expected.back().score);
    // Never again: stage 8 is the last.
    node.visits = 100000;
    // The visits far exceed 8 * 350 = 2800, so it is the stage and not the count that prevents
    // another evaluation.
    node.expand_by_policy(nodes, position, false);
    EXPECT_EQ(node.policy_stage, 8);
}

}  // namespace
