/*
 * Pins down the order in which a node's children are ranked for the side to move. Most tests link
 * hand-made children below a node, call rank_children and read the relinked list back, while the
 * last calls the pairwise comparison directly. Win rate decides between two children when both
 * have enough visits, in absolute terms and against the most visited child. Otherwise visits
 * decide, and prior orders the unvisited ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/UCTTreeNode.h"
#include "tests/search/SearchFixtures.h"

namespace {

// Takes Black's win rate and stores it as a win total, so 90 visits at 0.6 become 54 wins.
// Unvisited children get zero wins whatever the rate.
ChildSpec child(int move, int64_t visits, double black_rate, float prior = 0.0f) {
    return {.move = move, .prior = prior, .visits = visits, .black_wins = black_rate * static_cast<double>(visits)};
}

class RankChildren : public SearchSettingsTest {};

TEST_F(RankChildren, OrdersByVisitsAndByRateAmongTheMostVisited) {
    struct Case {
        std::string name;
        int color;
        std::vector<ChildSpec> children;
        std::vector<int> ranked_moves;
    };
    // In the first case 90 visits exceed half of 100, so rates decide and 0.6 beats 0.4. For White
    // the same children count as 0.6 and 0.4 the other way round, which puts move 1 first. With 40
    // visits the second child misses the half mark, and its 0.9 rate is ignored.
    const std::vector<Case> cases = {
        {"two children past the threshold and half the most visits go by rate", BLACK,
         {child(1, 100, 0.4), child(2, 90, 0.6)}, {2, 1}},
        {"rates are taken for the side to move", WHITE,
         {child(1, 100, 0.4), child(2, 90, 0.6)}, {1, 2}},
        {"a child with no more than half the most visits goes by visits", BLACK,
         {child(1, 100, 0.4), child(2, 40, 0.9)}, {1, 2}},
        {"children at or below the visit threshold go by visits", BLACK,
         {child(1, 25, 0.1), child(2, 20, 0.9)}, {1, 2}},
        {"fewer visits rank later", BLACK,
         {child(1, 3, 0.5), child(2, 7, 0.5), child(3, 5, 0.5)}, {2, 3, 1}},
        {"unvisited children come last, by prior", BLACK,
         {child(1, 0, 0.0, 0.2f), child(2, 0, 0.0, 0.7f), child(3, 1, 0.0, 0.0f)}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCTTreeNode node(0);
        link_children(node, c.children);
        node.rank_children(c.color);
        EXPECT_EQ(child_moves(node), c.ranked_moves);
    }
}

// Full ties have no fixed order: the result depends on the list's order before the call, so
// ranking twice restores it. Code that ranks repeatedly cannot rely on equal children staying put.
TEST_F(RankChildren, ChildrenItCannotTellApartSwapAndSwapBack) {
    UCTTreeNode node(0);
    link_children(node, {child(1, 0, 0.0, 0.5f), child(2, 0, 0.0, 0.5f)});
    node.rank_children(BLACK);
    EXPECT_EQ(child_moves(node), (std::vector<int>{2, 1}));
    node.rank_children(BLACK);
    EXPECT_EQ(child_moves(node), (std::vector<int>{1, 2}));
}

TEST_F(RankChildren, KeepsEveryChildOnce) {
    UCTTreeNode node(0);
    std::vector<ChildSpec> specs;
    for (int i = 0; i < 40; i++) {
        // Since 37 and 50 share no factor, the 40 visit counts are all different. They reach 49 at
        // i = 27, and i = 0 alone gives zero, so move 100 is the one unvisited child.
        specs.push_back(child(100 + i, (i * 37) % 50, 0.01 * ((i * 13) % 100), 0.01f * static_cast<float>(i % 7)));
    }
    link_children(node, specs);
    node.rank_children(BLACK);
    std::vector<int> moves = child_moves(node);
    ASSERT_EQ(moves.size(), specs.size());
    // Once sorted, the moves must be exactly 100 to 139, which exposes a child lost or linked
    // twice during the reordering.
    std::sort(moves.begin(), moves.end());
    for (int i = 0; i < 40; i++) {
        EXPECT_EQ(moves[static_cast<size_t>(i)], 100 + i);
    }
    // Visited children always come before unvisited ones.
    bool seen_unvisited = false;
    for (const UCTTreeNode* c = node.first_child; c != nullptr; c = c->next_sibling) {
        if (c->visits == 0) {
            seen_unvisited = true;
        } else {
            EXPECT_FALSE(seen_unvisited) << "visited child " << c->move << " after an unvisited one";
        }
    }
}

TEST_F(RankChildren, ComparatorNeedsBothPastTheThresholdToCompareRates) {
    UCTTreeNode a(1, 0.0f, 0, {1, 1});
    UCTTreeNode b(2, 0.0f, 0, {1, 1});
    struct Case {
        int64_t x_visits;
        float x_rate;
        int64_t y_visits;
        float y_rate;
        int64_t most;
        bool x_first;
    };
    // 26 visits pass the threshold and 25 do not, so the first pair goes by rate and the second by
    // visits. Equal rates fall back to visits in the middle pair. Against a maximum of 100, 31
    // visits are too few for rates to count, while 51 are just over half.
    for (Case c : {Case{26, 0.6f, 30, 0.4f, 30, true}, Case{25, 0.6f, 30, 0.4f, 30, false},
                   Case{30, 0.5f, 26, 0.5f, 30, true}, Case{26, 0.5f, 30, 0.5f, 30, false},
                   Case{31, 0.6f, 100, 0.4f, 100, false}, Case{51, 0.6f, 100, 0.4f, 100, true}}) {
        SCOPED_TRACE(testing::Message() << c.x_visits << " vs " << c.y_visits);
        EXPECT_EQ(child_ranks_before({&a, c.x_visits, c.x_rate}, {&b, c.y_visits, c.y_rate}, c.most), c.x_first);
    }
}

}  // namespace
