#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/GameState.h"
#include "search/UCTTree.h"
#include "tests/board/BoardFixtures.h"
#include "tests/search/UCTTreeFixtures.h"

namespace {

class SearchReports : public UCTTreeTest {
protected:
    void SetUp() override {
        UCTTreeTest::SetUp();
        Settings::quiet = false;
        game.new_game(9, 7.5f);
    }

    int at(const std::string& text) const { return point(game, text); }

    GameState game;
};

TEST_F(SearchReports, ThePrincipalVariationFollowsTheBestChildren) {
    UCTTree tree(game);
    UCTTreeNode& root = tree.get_root();
    // The child with the most visits has the smaller prior: ranking and prior order differ.
    link_children(root, {{.move = at("c3"), .prior = 0.6f, .visits = 5, .black_wins = 3},
                         {.move = at("e5"), .prior = 0.3f, .visits = 40, .black_wins = 22}});
    UCTTreeNode* e5 = root.first_child->next_sibling;
    link_children(*e5, {{.move = at("d4"), .prior = 0.5f, .visits = 20, .black_wins = 9},
                        {.move = at("f6"), .prior = 0.4f, .visits = 2, .black_wins = 1}});
    HistoryState position = game;
    EXPECT_EQ(tree.principal_variation(position, root), "E5 D4 ");
    // The line was played on the copy, and each node's children are back in prior order.
    EXPECT_EQ(position.get_movenum(), 2);
    EXPECT_EQ(child_moves(root), (std::vector<int>{at("c3"), at("e5")}));
}

TEST_F(SearchReports, ALeafHasAnEmptyLine) {
    UCTTree tree(game);
    HistoryState position = game;
    EXPECT_EQ(tree.principal_variation(position, tree.get_root()), "");
}

TEST_F(SearchReports, ChildStatisticsStopAtTheFirstThinChildAfterTwo) {
    UCTTree tree(game);  // 9x9: children from the third on need 16 visits
    link_children(tree.get_root(), {{.move = at("a1"), .prior = 0.1f, .visits = 5, .black_wins = 1},
                                    {.move = at("e5"), .prior = 0.5f, .visits = 100, .black_wins = 60},
                                    {.move = at("c3"), .prior = 0.1f, .visits = 20, .black_wins = 10},
                                    {.move = at("d4"), .prior = 0.1f, .visits = 10, .black_wins = 5},
                                    {.move = at("g7"), .prior = 0.2f, .visits = 30, .black_wins = 12}});
    const std::string log = captured_log([&] { tree.print_child_stats(); });
    const std::string expected =
        "  E5 ->     100 (U: 60.00%) (R: 50.00%:      20) (N: 50.0%) PV: E5 \n"
        "  G7 ->      30 (U: 40.00%) (R: 50.00%:      20) (N: 20.0%) PV: G7 \n"
        "  C3 ->      20 (U: 50.00%) (R: 50.00%:      20) (N: 10.0%) PV: C3 \n"
        "====================================\n"
        "100 visits, score 60.00% (from  0.00%) PV: E5 \n";
    EXPECT_EQ(log, expected);
}

TEST_F(SearchReports, NothingIsPrintedForAnUnvisitedBestChild) {
    UCTTree tree(game);
    link_children(tree.get_root(), {{.move = at("e5"), .prior = 0.5f}});
    EXPECT_EQ(captured_log([&] { tree.print_child_stats(); }), "");
}

TEST_F(SearchReports, TheProgressLineShowsRootVisitsRateAndLine) {
    UCTTree tree(game);
    UCTTreeNode& root = tree.get_root();
    root.visits = 50;
    root.black_wins = 20;
    link_children(root, {{.move = at("e5"), .prior = 0.5f, .visits = 30, .black_wins = 12}});
    EXPECT_EQ(captured_log([&] { tree.print_search_summary(); }),
              "Nodes: 50, Win: 40.00%, PV: E5 \n");
}

TEST_F(SearchReports, ARootStrippedOfEveryChildIsNeverDereferenced) {
    // White to move may only retake the ko at b4, which repeats the stones of an earlier
    // position; the superko removal leaves the root expanded without a child.
    GameState ko;
    ko.new_game(5, 7.5f);
    for (const char* move : {"b5", "c5", "a4", "b4", "b3", "c3", "e1", "d4", "c4"}) {
        ko.play_move(point(ko, move));
    }
    UCTTree tree(ko);
    UCTTreeNode& root = tree.get_root();
    link_children(root, {{.move = point(ko, "b4"), .prior = 1.0f}});
    root.remove_superko_children(ko);
    ASSERT_TRUE(root.expanded.load());
    ASSERT_EQ(root.first_child, nullptr);

    EXPECT_EQ(captured_log([&] { tree.print_child_stats(); }), "");
    HistoryState position = ko;
    EXPECT_EQ(tree.principal_variation(position, root), "");
    EXPECT_FALSE(tree.allow_early_exit());
    EXPECT_EQ(tree.pick_move(0), PASS);
    // Simulations from such a root play out from the root itself.
    HistoryState copy = ko;
    EXPECT_TRUE(tree.run_simulation(copy, root).finished);
}

}  // namespace
