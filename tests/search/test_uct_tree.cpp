#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "board/GameState.h"
#include "search/SearchThreads.h"
#include "search/UCTTree.h"
#include "tests/board/BoardFixtures.h"
#include "tests/search/UCTTreeFixtures.h"

namespace {

GameState new_game(int size, float komi = 7.5f) {
    GameState game;
    game.new_game(size, komi);
    return game;
}

// A move the game could be given: an empty point of the board, or the pass.
bool is_playable(const GameState& game, int move) {
    if (move == PASS) {
        return true;
    }
    return move > 0 && move < MAX_SQUARES && game.get_color(move) == EMPTY;
}

TEST_F(UCTTreeTest, EachSearchWritesTheConstantsOfItsBoardSize) {
    struct Case {
        int size;
        int pattern_expand_visits;
        float uct_coefficient;
        float rave_equivalence;
        float prior_coefficient;
    };
    // 19x19 without networks takes the row of the large boards.
    const std::vector<Case> cases = {
        {5, 16, 0.01f, 16.5f, 0.0025f},  {9, 16, 0.01f, 16.5f, 0.0025f},
        {10, 20, 0.01f, 22.0f, 0.0035f}, {13, 20, 0.01f, 22.0f, 0.0035f},
        {14, 30, 0.01f, 25.5f, 0.0078f}, {19, 30, 0.01f, 25.5f, 0.0078f},
        {25, 30, 0.01f, 25.5f, 0.0078f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        GameState game = new_game(c.size);
        const UCTTree tree(game);
        EXPECT_EQ(Settings::pattern_expand_visits, c.pattern_expand_visits);
        EXPECT_FLOAT_EQ(Settings::uct_coefficient, c.uct_coefficient);
        EXPECT_FLOAT_EQ(Settings::rave_equivalence, c.rave_equivalence);
        EXPECT_FLOAT_EQ(Settings::prior_coefficient, c.prior_coefficient);
        EXPECT_FALSE(tree.uses_nets());
    }
}

TEST_F(UCTTreeTest, EveryThreadStopsAfterTheSimulationThatReachesTheLimit) {
    for (const int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        Settings::threads = threads;
        Settings::max_playouts = 300;
        GameState game = new_game(9);
        UCTTree tree(game);
        const int move = tree.search_move(BLACK, 0);
        EXPECT_TRUE(is_playable(game, move));
        EXPECT_GE(tree.playout_count(), 300);
        EXPECT_LE(tree.playout_count(), 300 + threads - 1);
        EXPECT_TRUE(tree.get_root().expanded.load());
    }
}

// A clock with nothing left gives a budget of 0: the root gets one symmetry of each network
// and the one simulation of the search starts no network evaluation, even where the visits
// would ask for one at once. Not a matter of the machine's speed: the budget is spent before
// the search begins.
TEST_F(UCTTreeTest, ASpentBudgetStartsNoNetworkEvaluationInTheSimulations) {
    Settings::use_nets = true;
    Settings::value_eval_visits = -1;  // every node would ask the value network at its first visit
    Settings::threads = 1;
    GameState game = new_game(19);
    game.set_time_control(0, 0, 0, 0);
    ASSERT_EQ(game.clock.move_budget(BLACK), 0);
    UCTTree tree(game);
    ASSERT_TRUE(tree.uses_nets());
    const int move = tree.search_move(BLACK, 0);
    EXPECT_TRUE(is_playable(game, move));
    EXPECT_EQ(tree.playout_count(), 1);
    EXPECT_TRUE(tree.get_root().expanded.load());
    EXPECT_EQ(tree.get_root().value_count.load(), 0);
}

TEST_F(UCTTreeTest, AMoveForTheSideNotToMoveKeepsTheHashInStep) {
    // Black is to move, the engine is asked to play white: the position hash must be that of
    // white to move, or the table would mix statistics of the two sides.
    GameState game = new_game(9, 6.5f);
    ASSERT_EQ(game.get_to_move(), BLACK);
    UCTTree tree(game);
    const int move = tree.search_move(WHITE, 0);
    EXPECT_EQ(game.get_to_move(), WHITE);
    EXPECT_EQ(game.get_hash(), game.compute_hash(game.get_passes()));
    ASSERT_TRUE(is_playable(game, move));

    game.play_move(WHITE, move);
    EXPECT_EQ(game.get_to_move(), BLACK);
    EXPECT_EQ(game.get_hash(), game.compute_hash(game.get_passes()));
}

TEST_F(UCTTreeTest, AMoveForTheSideToMoveLeavesTheHashAlone) {
    GameState game = new_game(9);
    const uint64_t before = game.get_hash();
    UCTTree tree(game);
    tree.search_move(BLACK, 0);
    EXPECT_EQ(game.get_hash(), before);
}

TEST_F(UCTTreeTest, AfterTwoPassesTheRootStaysUnexpandedAndTheMoveIsAPass) {
    GameState game = new_game(9);
    game.play_move(BLACK, PASS);
    game.play_move(WHITE, PASS);
    UCTTree tree(game);
    EXPECT_EQ(tree.search_move(BLACK, 0), PASS);
    EXPECT_FALSE(tree.get_root().expanded.load());
    EXPECT_GE(tree.playout_count(), 1);
}

TEST_F(UCTTreeTest, SimulationsBackTheirResultsUpThePath) {
    // A komi of its own gives the test an empty transposition table at the first store.
    GameState game = new_game(7, 3.25f);
    UCTTree tree(game);
    for (int i = 0; i < 50; i++) {
        HistoryState position = game;
        const Playout result = tree.run_simulation(position, tree.get_root());
        EXPECT_TRUE(result.finished);
    }
    UCTTreeNode& root = tree.get_root();
    EXPECT_EQ(root.visits.load(), 50);
    EXPECT_TRUE(root.expanded.load());
    // Every visit but those before the expansion went into a child.
    int64_t child_visits = 0;
    for (const UCTTreeNode* child = root.first_child; child != nullptr; child = child->next_sibling) {
        child_visits += child->visits.load();
    }
    EXPECT_GT(child_visits, 40);
    EXPECT_LE(child_visits, 50);
    EXPECT_GT(tree.node_count(), 0);
}

TEST_F(UCTTreeTest, ASimulationIntoARepeatingMoveMarksTheChildInvalid) {
    // White to move may not retake the ko at b4 at once: the stones would repeat.
    //   5 . X O . .
    //   4 X . X O .
    //   3 . X O . .
    GameState game;
    game.new_game(5, 7.5f);
    for (const char* move : {"b5", "c5", "a4", "b4", "b3", "c3", "e1", "d4", "c4"}) {
        game.play_move(point(game, move));
    }
    ASSERT_EQ(game.get_to_move(), WHITE);
    const int retake = point(game, "b4");
    UCTTree tree(game);
    link_children(tree.get_root(), {{.move = retake, .prior = 1.0f}});
    HistoryState position = game;
    tree.run_simulation(position, tree.get_root());
    const UCTTreeNode* child = tree.get_root().first_child;
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->valid.load());
    EXPECT_EQ(child->visits.load(), 0);
    EXPECT_EQ(tree.get_root().visits.load(), 1);
}

TEST(PlayoutsPerSecond, LongSearchesDoNotWrap) {
    EXPECT_EQ(playouts_per_second(0, 0), 0);
    EXPECT_EQ(playouts_per_second(1000, 99), 1000);
    // Three billion simulations over a day of pondering.
    const int64_t many = 3'000'000'000LL;
    const int32_t day = 8'640'000;
    EXPECT_EQ(playouts_per_second(many, day), many * 100 / (day + 1));
    EXPECT_GT(playouts_per_second(many, 99), int64_t{INT32_MAX});
}

// ---- The threads of one search ----

// Stands for a tree: records whether any task still ran after the search returned.
struct SharedByTasks {
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
};

TEST(SearchThreads, TheCallerSimulatesAndWaitsForEveryWorker) {
    std::atomic<bool> running{false};
    SharedByTasks shared;
    auto worker = [&shared, &running] {
        shared.started++;
        while (running.load()) {
            std::this_thread::yield();
        }
        shared.finished++;
    };
    bool main_ran = false;
    run_search_threads(running, 3, worker, [&] {
        EXPECT_TRUE(running.load());
        main_ran = true;
    });
    EXPECT_TRUE(main_ran);
    EXPECT_FALSE(running.load());
    EXPECT_EQ(shared.started.load(), 3);
    EXPECT_EQ(shared.finished.load(), 3);
}

TEST(SearchThreads, NoWorkerOutlivesTheSearchWhenAWorkerRaises) {
    std::atomic<bool> running{false};
    SharedByTasks shared;
    std::atomic<int> index{0};
    auto worker = [&] {
        const int mine = index++;
        shared.started++;
        if (mine == 0) {
            shared.finished++;
            throw std::runtime_error("worker failed");
        }
        // The others go on until the caller stops, then take their time to finish.
        while (running.load()) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shared.finished++;
    };
    EXPECT_THROW(run_search_threads(running, 3, worker,
                                    [&] {
                                        while (shared.started.load() < 3) {
                                            std::this_thread::yield();
                                        }
                                    }),
                 std::runtime_error);
    EXPECT_EQ(shared.finished.load(), 3);
}

TEST(SearchThreads, NoWorkerOutlivesTheSearchWhenTheCallerRaises) {
    std::atomic<bool> running{false};
    SharedByTasks shared;
    auto worker = [&] {
        shared.started++;
        while (running.load()) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shared.finished++;
    };
    // Without the flag cleared on the way out the workers would never stop and this would hang.
    EXPECT_THROW(run_search_threads(running, 2, worker,
                                    [] { throw std::runtime_error("caller failed"); }),
                 std::runtime_error);
    EXPECT_FALSE(running.load());
    EXPECT_EQ(shared.finished.load(), shared.started.load());
    EXPECT_EQ(shared.finished.load(), 2);
}

}  // namespace
