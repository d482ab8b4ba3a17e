/*
 * Checks what one finished playout leaves behind in the tree and how the sums are read back as a
 * win rate. add_result updates the node's own visits, wins, AMAF and, on request, its network
 * value; add_amaf_results updates the children instead. mixed_winrate then blends the playout rate
 * with the mean network value by stone count. Sums are kept for Black, while AMAF sums belong to
 * the side that made the move. Worker threads update the same node, so the additions must be
 * atomic.
 */
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "playout/Playout.h"
#include "search/AtomicAdd.h"
#include "search/UCTTreeNode.h"
#include "tests/search/SearchFixtures.h"

namespace {

// The score is seen from Black: positive means Black won, negative that White won, zero a jigo. No
// network value is set, which the zero value_count checks below depend on.
Playout result_with_score(float score_fraction) {
    Playout result;
    result.score_fraction = score_fraction;
    return result;
}

class NodeBackup : public SearchSettingsTest {};

TEST_F(NodeBackup, AddsTheResultAndTheAmafOfTheNodesOwnMove) {
    struct Case {
        std::string name;
        float score_fraction;
        int color;  // side to move at the node
        double black_wins;
        double amaf_wins_added;
    };
    // A win counts 1 and the margin adds 0.05 times the score fraction: 0.5 gives 1.025, and a
    // total loss gives 0 - 0.05 = -0.05. AMAF is credited to the side that is not to move, from
    // its own view, so White's total win adds 1.05 while a loss or a jigo adds nothing.
    const std::vector<Case> cases = {
        {"black wins, black to move", 0.5f, BLACK, 1.025, 0.0},
        {"black wins, white to move (black made the move)", 0.5f, WHITE, 1.025, 1.025},
        {"black loses by the whole board, black to move", -1.0f, BLACK, -0.05, 1.05},
        {"black loses by the whole board, white to move", -1.0f, WHITE, -0.05, 0.0},
        {"jigo, black to move", 0.0f, BLACK, 0.5, 0.0},
        {"jigo, white to move", 0.0f, WHITE, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCTTreeNode node(0);
        node.add_result(result_with_score(c.score_fraction), c.color, true);
        EXPECT_EQ(node.visits, 1);
        // A new node starts with 10 wins in 20 AMAF visits, so one result makes 21, whoever won.
        EXPECT_EQ(node.amaf_visits, 21);
        EXPECT_NEAR(node.black_wins, c.black_wins, 1e-6);
        EXPECT_NEAR(node.amaf_wins, 10.0 + c.amaf_wins_added, 1e-6);
        EXPECT_EQ(node.value_count, 0);
    }
}

TEST_F(NodeBackup, CarriesTheValueResultOnlyWhenAsked) {
    Playout result = result_with_score(0.1f);
    result.has_value = true;
    result.value = 0.75f;

    UCTTreeNode carried(0);
    carried.add_result(result, BLACK, true);
    EXPECT_EQ(carried.value_count, 1);
    EXPECT_DOUBLE_EQ(carried.value_sum, 0.75);

    // With false as the last argument the visit still counts and only the network value is held
    // back.
    UCTTreeNode counted_below(0);
    counted_below.add_result(result, BLACK, false);
    EXPECT_EQ(counted_below.value_count, 0);
    EXPECT_EQ(counted_below.value_sum, 0.0);
    EXPECT_EQ(counted_below.visits, 1);

    // The value stays at 0.75 here, so has_value alone decides whether it is added.
    result.has_value = false;
    UCTTreeNode without_value(0);
    without_value.add_result(result, BLACK, true);
    EXPECT_EQ(without_value.value_count, 0);
}

TEST_F(NodeBackup, AmafUpdatesTheChildrenPlayedFirstByTheColour) {
    const int A = 30;
    const int B = 31;
    const int C = 32;
    struct Case {
        std::string name;
        float score_fraction;
        int color;
        double a_wins_added;  // child A: black played it first
        int64_t a_visits_added;
        double b_wins_added;  // child B: white played it first
        int64_t b_visits_added;
    };
    const std::vector<Case> cases = {
        {"black to move, black wins", 0.4f, BLACK, 1.02, 1, 0.0, 0},
        {"black to move, black loses", -0.4f, BLACK, 0.0, 1, 0.0, 0},
        {"black to move, jigo", 0.0f, BLACK, 0.5, 1, 0.0, 0},
        {"white to move, white wins", -0.4f, WHITE, 0.0, 0, 1.02, 1},
        {"white to move, white loses", 0.4f, WHITE, 0.0, 0, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCTTreeNode node(0);
        // The pointer walk below relies on the children being linked in the order given.
        link_children(node, {{.move = A}, {.move = B}, {.move = C}, {.move = PASS}});
        Playout result = result_with_score(c.score_fraction);
        // Both colours' moves are marked in each case, so the colour passed to add_amaf_results is
        // what selects A or B. C and the pass are marked for neither and must keep their starting
        // numbers. Unlike add_result, a jigo adds half a win here.
        result.first_moves[BLACK].set(static_cast<size_t>(A));
        result.first_moves[WHITE].set(static_cast<size_t>(B));
        node.add_amaf_results(result, c.color);

        const UCTTreeNode* a = node.first_child;
        const UCTTreeNode* b = a->next_sibling;
        const UCTTreeNode* untouched = b->next_sibling;
        const UCTTreeNode* pass = untouched->next_sibling;
        EXPECT_NEAR(a->amaf_wins, 10.0 + c.a_wins_added, 1e-6);
        EXPECT_EQ(a->amaf_visits, 20 + c.a_visits_added);
        EXPECT_NEAR(b->amaf_wins, 10.0 + c.b_wins_added, 1e-6);
        EXPECT_EQ(b->amaf_visits, 20 + c.b_visits_added);
        for (const UCTTreeNode* other : {untouched, pass}) {
            EXPECT_EQ(other->amaf_wins, 10.0);
            EXPECT_EQ(other->amaf_visits, 20);
        }
        // The node's own statistics are add_result's business.
        EXPECT_EQ(node.visits, 0);
    }
}

TEST_F(NodeBackup, ConcurrentBackupsLoseNothing) {
    constexpr int THREADS = 8;
    constexpr int PER_THREAD = 20000;
    UCTTreeNode node(0);
    // The latch holds each thread until all eight have arrived, so that their loops overlap and
    // compete for the same sums.
    std::latch start(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&node, &start, t] {
            start.arrive_and_wait();
            // Jigos add 0.5 to the playout sum, whole-board wins 1.05 to both sums (white to move).
            const Playout result = result_with_score(t % 2 == 0 ? 0.0f : 1.0f);
            for (int i = 0; i < PER_THREAD; i++) {
                node.add_result(result, WHITE, true);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Half of the 160000 results are jigos and half total wins, which holds only for an even
    // thread count. Expected are 40000 + 84000 = 124000 wins and 10 + 84000 AMAF wins.
    const int64_t total = int64_t{THREADS} * PER_THREAD;
    EXPECT_EQ(node.visits, total);
    EXPECT_EQ(node.amaf_visits, 20 + total);
    // A lost update would be off by at least 0.5; rounding stays far below that.
    EXPECT_NEAR(node.black_wins, (total / 2) * 0.5 + (total / 2) * 1.05, 1e-3);
    EXPECT_NEAR(node.amaf_wins, 10.0 + (total / 2) * 1.05, 1e-3);
}

TEST(AtomicAdd, ConcurrentDoubleAdditionsLoseNothing) {
    constexpr int THREADS = 8;
    constexpr int PER_THREAD = 50000;
    std::atomic<double> sum{0.0};
    std::latch start(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&sum, &start] {
            start.arrive_and_wait();
            for (int i = 0; i < PER_THREAD; i++) {
                atomic_add(sum, 0.25);  // exact in binary: any lost update shows
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Each partial sum up to 100000 is a multiple of 0.25 and exact in a double, so plain equality
    // is valid whatever the order of the additions.
    EXPECT_EQ(sum.load(), 0.25 * THREADS * PER_THREAD);
}

class MixedWinrate : public SearchSettingsTest {};

// Without visits both colours get 0, so the two rates add up to 1 only once the node has a result.
TEST_F(MixedWinrate, IsThePlayoutRateWithoutValueResults) {
    UCTTreeNode node(0);
    EXPECT_EQ(node.mixed_winrate(BLACK), 0.0f);
    EXPECT_EQ(node.mixed_winrate(WHITE), 0.0f);
    node.visits = 4;
    node.black_wins = 3.0;
    EXPECT_FLOAT_EQ(node.mixed_winrate(BLACK), 0.75f);
    EXPECT_FLOAT_EQ(node.mixed_winrate(WHITE), 0.25f);
}

// Black gets 0.425 * 0.25 + 0.575 * 0.75 = 0.5375 and White the rest, 0.4625. White's rate flips
// both parts, not just the playouts.
TEST_F(MixedWinrate, BlendsTheValueMeanByTheNodesStoneCount) {
    UCTTreeNode node(100);
    node.visits = 4;
    node.black_wins = 1.0;  // playouts: 0.25 for black
    node.value_count = 2;
    node.value_sum = 1.5;  // network: 0.75 for black
    // At 100 stones the network weighs 0.575.
    EXPECT_NEAR(node.mixed_winrate(BLACK), 0.425 * 0.25 + 0.575 * 0.75, 1e-6);
    EXPECT_NEAR(node.mixed_winrate(WHITE), 0.425 * 0.75 + 0.575 * 0.25, 1e-6);
}

TEST_F(MixedWinrate, NetworkWeightRunsFromStartToEndOverTwoHundredStones) {
    struct Case {
        int stones;
        float network_weight;
    };
    // Passing 1 for one rate and 0 for the other makes the result equal to the weight itself. The
    // weight falls from 0.66 by 0.17 over 200 stones, so 100 stones give 0.66 - 0.085 = 0.575;
    // from 200 on it stays at 0.49, up to a full board of 361.
    for (Case c : {Case{0, 0.66f}, Case{100, 0.575f}, Case{200, 0.49f}, Case{201, 0.49f}, Case{361, 0.49f}}) {
        SCOPED_TRACE(c.stones);
        EXPECT_NEAR(blend_winrates(c.stones, 1.0f, 0.0f), c.network_weight, 1e-6);
        EXPECT_NEAR(blend_winrates(c.stones, 0.0f, 1.0f), 1.0f - c.network_weight, 1e-6);
    }
}

}  // namespace
