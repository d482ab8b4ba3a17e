/*
 * Checks how a node gets its children from the pattern-based prior model and how often that may
 * happen. expand_by_patterns filters the legal moves and adds the pass; link_pattern_children
 * turns a scored list into a sibling chain, best first and cut to a limit. Each child receives
 * thresholds that tell after how many visits it is expanded itself, lower beside weak strings.
 * Threads may reach the same node together, so expansion and value evaluation must each take
 * effect once. The node counter passed in is shared and grows by the children linked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "board/HistoryState.h"
#include "search/UCTTreeNode.h"
#include "tests/board/BoardFixtures.h"
#include "tests/search/SearchFixtures.h"

namespace {

const Diagram EMPTY_5 = {
    ". . . . .",
    ". . . . .",
    ". . . . .",
    ". . . . .",
    ". . . . .",
};

// `count` candidates with distinct scores: candidate i scores i and sits on vertex 100 + i.
std::vector<ScoredMove> ascending_candidates(int count) {
    // Forty distinct vertices cannot all lie on the 5 by 5 board used below. Linking takes the
    // list as given, so legality has to be settled before the list is handed over.
    std::vector<ScoredMove> moves;
    for (int i = 0; i < count; i++) {
        moves.push_back({static_cast<float>(i), 100 + i});
    }
    return moves;
}

class LinkPatternChildren : public SearchSettingsTest {};

// Of the scores 0 to 39 the best 35 survive, so the chain runs from vertex 139 down to 105 and the
// five lowest candidates are dropped.
TEST_F(LinkPatternChildren, LinksTheBestThirtyFiveBestFirst) {
    const auto position = position_from_diagram<HistoryState>(EMPTY_5);
    std::vector<ScoredMove> moves = ascending_candidates(40);
    std::reverse(moves.begin(), moves.end());  // the order of the list does not matter
    UCTTreeNode node(0);
    // Starting at 7 shows that the counter is added to and not overwritten.
    std::atomic<int32_t> nodes{7};
    node.link_pattern_children(nodes, position, moves, false);

    EXPECT_TRUE(node.expanded);
    EXPECT_EQ(nodes, 7 + 35);
    std::vector<int> expected;
    for (int i = 39; i >= 5; i--) {
        expected.push_back(100 + i);
    }
    EXPECT_EQ(child_moves(node), expected);
    // The score of a candidate becomes the prior of its child unchanged.
    EXPECT_EQ(node.first_child->prior, 39.0f);
}

// The limit is ten children here in place of 35, so the scores 39 to 30 stay and the last child is
// vertex 130.
TEST_F(LinkPatternChildren, WithNetworksLinksNetsMaxChildren) {
    const auto position = position_from_diagram<HistoryState>(EMPTY_5);
    std::vector<ScoredMove> moves = ascending_candidates(40);
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.link_pattern_children(nodes, position, moves, true);
    EXPECT_EQ(nodes, 10);
    EXPECT_EQ(child_moves(node).size(), 10u);
    EXPECT_EQ(child_moves(node).back(), 130);
}

TEST_F(LinkPatternChildren, AnEqualScoreAtTheCutGoesToTheLargerVertex) {
    const auto position = position_from_diagram<HistoryState>(EMPTY_5);
    std::vector<ScoredMove> moves;
    // These 34 better moves leave one free place under the limit of 35, for which the two moves
    // scoring 1.0 compete.
    for (int i = 0; i < 34; i++) {
        moves.push_back({2.0f, 300 + i});
    }
    moves.push_back({1.0f, 200});
    moves.push_back({1.0f, 100});
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.link_pattern_children(nodes, position, moves, false);
    const std::vector<int> linked = child_moves(node);
    ASSERT_EQ(linked.size(), 35u);
    // The same rule orders ties inside the chain: among the moves scoring 2.0 the largest vertex,
    // 333, comes first.
    EXPECT_EQ(linked.front(), 333);
    EXPECT_EQ(linked.back(), 200);
}

TEST_F(LinkPatternChildren, FewerCandidatesThanTheLimitAllBecomeChildren) {
    const auto position = position_from_diagram<HistoryState>(EMPTY_5);
    std::vector<ScoredMove> moves = {{0.5f, 20}, {3.0f, 10}, {0.5f, 30}, {0.0f, PASS}};
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.link_pattern_children(nodes, position, moves, false);
    // The two moves scoring 0.5 tie, so 30 precedes 20 although it was listed later.
    EXPECT_EQ(child_moves(node), (std::vector<int>{10, 30, 20, PASS}));
    EXPECT_EQ(nodes, 4);
}

// The node must not be marked expanded without children, so the flag, the chain and the counter
// all stay as they were.
TEST_F(LinkPatternChildren, AnEmptyListLeavesTheNodeUnexpanded) {
    const auto position = position_from_diagram<HistoryState>(EMPTY_5);
    std::vector<ScoredMove> moves;
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.link_pattern_children(nodes, position, moves, false);
    EXPECT_FALSE(node.expanded);
    EXPECT_EQ(node.first_child, nullptr);
    EXPECT_EQ(nodes, 0);
}

TEST_F(LinkPatternChildren, ChildrenRecordTheStonesOfTheParentPosition) {
    const auto position = position_from_diagram<HistoryState>({
        ". . . . .",
        ". X . . .",
        ". . . O .",
        ". . . . .",
        ". X . . .",
    });
    std::vector<ScoredMove> moves = {{1.0f, point(position, "c3")}, {0.0f, PASS}};
    UCTTreeNode node(3);
    std::atomic<int32_t> nodes{0};
    node.link_pattern_children(nodes, position, moves, false);
    // The pass child is held to the same numbers. A child's own move is not in its stone_count, so
    // it is 3 both for c3, which adds a stone, and for the pass, which does not. AMAF starts at 10
    // wins in 20, an even rate.
    for (const UCTTreeNode* child = node.first_child; child != nullptr; child = child->next_sibling) {
        EXPECT_EQ(child->stone_count, 3);
        EXPECT_TRUE(child->valid);
        EXPECT_EQ(child->visits, 0);
        EXPECT_EQ(child->amaf_wins, 10.0);
        EXPECT_EQ(child->amaf_visits, 20);
        EXPECT_FALSE(child->expanded);
    }
}

// ---- The weak-string thresholds ----

class ExpandThresholds : public SearchSettingsTest {};

// Thresholds drop to a third or a half, rounded down: 15 and 25 become 5 and 8, or 7 and 12. An
// opponent string with at most two liberties, or an own string in atari, gives a third. An own
// string with exactly two liberties gives a half.
TEST_F(ExpandThresholds, DependOnTheWeakestStringsNextToTheMove) {
    struct Case {
        std::string name;
        Diagram diagram;  // black to move
        std::string move;
        bool own_two_rule;
        int pattern;  // with Q = 15
        int policy;   // with P = 25
    };
    // The diagrams have row 5 on top. In the two rows that share a diagram, c3 touches White's b3
    // in atari and Black's d3 with two liberties. The own string decides first and gives a half;
    // with own_two_rule off it is passed over and White's string gives a third.
    const std::vector<Case> cases = {
        {"no string next to the move", EMPTY_5, "c3", true, 15, 25},
        {"the pass", EMPTY_5, "pass", true, 15, 25},
        {"an opponent string in atari", {
             ". . . . .",
             ". . X . .",
             ". X O . .",
             ". . X . .",
             ". . . . .",
         }, "d3", true, 5, 8},
        {"an opponent string with two liberties", {
             ". . . . .",
             ". . . . .",
             ". X O . .",
             ". . X . .",
             ". . . . .",
         }, "d3", true, 5, 8},
        {"an opponent string with three liberties", {
             ". . . . .",
             ". . . . .",
             ". X O . .",
             ". . . . .",
             ". . . . .",
         }, "d3", true, 15, 25},
        {"an own string with two liberties and an opponent string in atari", {
             ". . . . .",
             ". X . O .",
             "X O . X O",
             ". X . . .",
             ". . . . .",
         }, "c3", true, 7, 12},
        {"the policy rule leaves out the own string with two liberties", {
             ". . . . .",
             ". X . O .",
             "X O . X O",
             ". X . . .",
             ". . . . .",
         }, "c3", false, 5, 8},
        {"an own string in atari, whatever the opponent strings", {
             ". . . . .",
             ". . O . .",
             ". O X O .",
             ". . . . .",
             ". . . . .",
         }, "c2", true, 5, 8},
        {"an own string with two liberties alone", {
             ". . . . .",
             ". . . . .",
             ". O X O .",
             ". . . . .",
             ". . . . .",
         }, "c4", true, 7, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Board board = board_from_diagram(c.diagram);
        const auto thresholds = UCTTreeNode::expand_thresholds(board, point(board, c.move), 15, 25, c.own_two_rule);
        EXPECT_EQ(thresholds.pattern, c.pattern);
        EXPECT_EQ(thresholds.policy, c.policy);
    }
}

TEST_F(ExpandThresholds, ArePutOnTheLinkedChildren) {
    Settings::pattern_expand_visits = 15;
    Settings::policy_expand_visits = 25;
    const auto position = position_from_diagram<HistoryState>({
        ". . . . .",
        ". . . . .",
        ". X O . .",
        ". . X . .",
        ". . . . .",
    });
    // White's c3 has two liberties left, c4 and d3, so a move at d3 gets both thresholds cut to a
    // third. No black stone touches d3, so no own-string rule comes into play.
    const int capture = point(position, "d3");
    const int quiet = point(position, "a5");
    std::vector<ScoredMove> moves = {{2.0f, capture}, {1.0f, quiet}, {0.0f, PASS}};
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.link_pattern_children(nodes, position, moves, false);
    const UCTTreeNode* first = node.first_child;
    // The capture has the highest score and so leads the chain. The loop below needs this, and
    // also exactly two siblings behind it.
    ASSERT_EQ(first->move, capture);
    EXPECT_EQ(first->pattern_expand_threshold, 5);
    EXPECT_EQ(first->policy_expand_threshold, 8);
    for (const UCTTreeNode* other : {first->next_sibling, first->next_sibling->next_sibling}) {
        EXPECT_EQ(other->pattern_expand_threshold, 15);
        EXPECT_EQ(other->policy_expand_threshold, 25);
    }
}

// ---- The own-eye test ----

TEST(OwnEye, NeedsOwnNeighboursAndFewOpponentDiagonals) {
    struct Case {
        std::string name;
        Diagram diagram;
        int to_move;
        std::string vertex;
        bool eye;
    };
    const std::vector<Case> cases = {
        {"inside, one opponent diagonal", {
             ". . . . .",
             ". O X . .",
             ". X . X .",
             ". . X . .",
             ". . . . .",
         }, BLACK, "c3", true},
        {"inside, two opponent diagonals", {
             ". . . . .",
             ". O X O .",
             ". X . X .",
             ". . X . .",
             ". . . . .",
         }, BLACK, "c3", false},
        {"an empty neighbour", {
             ". . . . .",
             ". . X . .",
             ". X . X .",
             ". . . . .",
             ". . . . .",
         }, BLACK, "c3", false},
        {"on the edge, no opponent diagonal", {
             ". . . . .",
             ". . . . .",
             ". . . . .",
             ". X . . .",
             "X . X . .",
         }, BLACK, "b1", true},
        {"on the edge, one opponent diagonal", {
             ". . . . .",
             ". . . . .",
             ". . . . .",
             ". X O . .",
             "X . X . .",
         }, BLACK, "b1", false},
        {"in the corner", {
             ". . . . .",
             ". . . . .",
             ". . . . .",
             "X . . . .",
             ". X . . .",
         }, BLACK, "a1", true},
        {"seen by the other side", {
             ". . . . .",
             ". O X . .",
             ". X . X .",
             ". . X . .",
             ". . . . .",
         }, WHITE, "c3", false},
        {"white's eye", {
             ". . . . .",
             ". . O . .",
             ". O . O .",
             ". . O X .",
             ". . . . .",
         }, WHITE, "c3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = board_from_diagram(c.diagram);
        // is_own_eye takes no colour and judges for the side to move, so this has to be set before
        // the call. The same black shape at c3 is an eye for Black and none for White.
        board.set_to_move(c.to_move);
        EXPECT_EQ(UCTTreeNode::is_own_eye(board, point(board, c.vertex)), c.eye);
    }
}

// ---- Expansion by the prior model ----

class ExpandByPatterns : public SearchSettingsTest {};

TEST_F(ExpandByPatterns, SkipsOwnEyesAndSuicide) {
    // Black to move: a1 is an own eye, e5 would be suicide; every other empty point is a child.
    const auto position = position_from_diagram<HistoryState>({
        ". . . O .",
        ". . . . O",
        ". . . . .",
        "X . . . .",
        ". X . . .",
    });
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.expand_by_patterns(nodes, position, false, false);
    const std::vector<int> moves = child_moves(node);
    for (const char* excluded : {"a1", "e5"}) {
        EXPECT_EQ(std::count(moves.begin(), moves.end(), point(position, excluded)), 0) << excluded;
    }
    EXPECT_EQ(std::count(moves.begin(), moves.end(), PASS), 1);
    // The four stones leave 21 empty points; without the two excluded ones and with the pass that
    // makes 20 children. The total also catches a legal move that was filtered out by mistake.
    EXPECT_EQ(moves.size(), static_cast<size_t>(position.empty_count - 2 + 1));
}

// The eye at b2 is the only empty point. The pass still gives the node a child, so it counts as
// expanded, unlike a node handed an empty list.
TEST_F(ExpandByPatterns, APositionOfOnlyEyesLinksThePassAlone) {
    const auto position = position_from_diagram<HistoryState>({
        "X X X",
        "X . X",
        "X X X",
    });
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.expand_by_patterns(nodes, position, false, false);
    EXPECT_TRUE(node.expanded);
    EXPECT_EQ(child_moves(node), (std::vector<int>{PASS}));
    EXPECT_EQ(node.first_child->prior, 0.0f);  // the pass is scored only when asked
    EXPECT_EQ(nodes, 1);
}

TEST_F(ExpandByPatterns, TheKoPointAndSuicideAreNoChildren) {
    // White to move after black took a stone at c4 in a ko: b4 is the ko point; a5 is suicide.
    auto position = position_from_diagram<HistoryState>({
        ". X O . .",
        "X . X O .",
        ". X O . .",
        ". . . . .",
        ". . . . .",
    }, WHITE);
    // A diagram carries no move history, so the ko point is set by hand. Without it b4 would be a
    // legal capture, since it is the last liberty of the black stone at c4.
    position.ko_square = point(position, "b4");
    const std::vector<int> excluded = {point(position, "b4"), point(position, "a5")};
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.expand_by_patterns(nodes, position, false, false);
    const std::vector<int> moves = child_moves(node);
    for (int vertex : excluded) {
        EXPECT_EQ(std::count(moves.begin(), moves.end(), vertex), 0) << position.move_to_text(vertex);
    }
    // Seven stones leave 18 empty points, so 18 - 2 + 1 = 17 children remain, the pass included.
    EXPECT_EQ(moves.size(), static_cast<size_t>(position.empty_count - 2 + 1));
}

// Two passes in a row end the game, so the node gets no child at all, not even another pass.
TEST_F(ExpandByPatterns, NotAfterTwoConsecutivePasses) {
    auto position = position_from_diagram<HistoryState>(EMPTY_5);
    position.play_move(PASS);
    position.play_move(PASS);
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.expand_by_patterns(nodes, position, true, false);
    EXPECT_FALSE(node.expanded);
    EXPECT_EQ(node.first_child, nullptr);
    EXPECT_EQ(nodes, 0);
}

TEST_F(ExpandByPatterns, RunsOnceEvenWhenCalledAgain) {
    const auto position = position_from_diagram<HistoryState>(EMPTY_5);
    UCTTreeNode node(0);
    std::atomic<int32_t> nodes{0};
    node.expand_by_patterns(nodes, position, false, false);
    node.expand_by_patterns(nodes, position, false, false);
    // The empty board gives 25 points and the pass. A second expansion would have counted up to
    // 52.
    EXPECT_EQ(nodes, 26);
    EXPECT_EQ(child_moves(node).size(), 26u);
}

TEST_F(ExpandByPatterns, ThreadsArrivingTogetherExpandOnce) {
    const auto position = position_from_diagram<HistoryState>(EMPTY_5);
    constexpr int THREADS = 8;
    // A node can be expanded only once, so each round needs a new one. Repeating the race twenty
    // times gives the threads more chances to collide.
    for (int round = 0; round < 20; round++) {
        UCTTreeNode node(0);
        std::atomic<int32_t> nodes{0};
        std::latch start(THREADS);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; t++) {
            threads.emplace_back([&] {
                start.arrive_and_wait();
                node.expand_by_patterns(nodes, position, false, false);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        ASSERT_EQ(nodes, 26);
        std::vector<int> moves = child_moves(node);
        std::sort(moves.begin(), moves.end());
        // After sorting, equal moves would be neighbours, so this finds a move linked twice even
        // if the counter happened to be right.
        ASSERT_EQ(std::adjacent_find(moves.begin(), moves.end()), moves.end());
        ASSERT_EQ(moves.size(), 26u);
    }
}

// ---- The value evaluation ----

TEST(EvaluateValueOnce, ThreadsArrivingTogetherEvaluateOnce) {
    const auto position = position_from_diagram<HistoryState>(EMPTY_5);
    constexpr int THREADS = 8;
    UCTTreeNode node(0);
    std::latch start(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            node.evaluate_value_once(position);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(node.value_count, 1);
    // The flag stays set after the evaluation, which is why the later call on the same node leaves
    // value_count at 1.
    EXPECT_TRUE(node.value_requested);
    node.evaluate_value_once(position);
    EXPECT_EQ(node.value_count, 1);
}

}  // namespace
