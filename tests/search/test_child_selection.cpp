/*
 * Checks how a tree node picks the child to descend into, and the random noise that enters the
 * choice when many threads search. Each table row becomes a fresh node with hand-written
 * statistics, select_child is called once, and the returned pointer is turned back into an index.
 * No playout runs, so the outcome rests on the written counts, three coefficients in Settings and
 * the thread count. Settings are global, so a test writes the ones it varies before it calls
 * select_child or selection_noise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/UCTTreeNode.h"
#include "tests/search/SearchFixtures.h"

namespace {

// parent_visits goes into the node as it stands and need not equal the sum over the children. The
// 28-visit and 29-visit rows hold the same children with 20 visits between them, so only the
// widening differs.
struct SelectionCase {
    std::string name;
    int64_t parent_visits;
    bool policy_expanded;
    bool use_nets;
    int color;
    std::vector<ChildSpec> children;
    int expected;  // index of the chosen child, -1 for none
    // The last three fields are filled by position. A row ending in 0, 1.0f changes only
    // rave_equivalence, while one that wants another unvisited_value has to repeat 25.5f and 0.01f
    // first.
    float rave_equivalence = 25.5f;
    float uct_coefficient = 0.01f;
    float unvisited_value = 1.1f;
};

// A prior-model child that has been visited, with Black's playout rate `rate`.
ChildSpec visited(int move, int64_t visits, double rate, float prior = 0.0f) {
    // Wins are stored as a sum for Black: a rate of 0.7 over 10 visits becomes 7 wins, which White
    // reads as a rate of 0.3.
    return {.move = move, .prior = prior, .visits = visits, .black_wins = rate * static_cast<double>(visits)};
}

ChildSpec unvisited(int move, float prior, double amaf_rate = 0.5) {
    // An amaf_rate of 0.95 becomes 19 wins in 20 AMAF visits; the default 0.5 gives the 10 in 20
    // that a new node starts with.
    return {.move = move, .prior = prior, .amaf_wins = amaf_rate * 20.0, .amaf_visits = 20};
}

ChildSpec invalid(ChildSpec spec) {
    spec.valid = false;
    return spec;
}

// Eleven losing children come first, so the attractive unvisited one sits twelfth and is chosen
// only if the width reaches beyond eleven. All priors are 0.5, which keeps the prior-width rule
// from ending the walk early.
std::vector<ChildSpec> policy_width_children() {
    std::vector<ChildSpec> children;
    for (int i = 0; i < 11; i++) {
        children.push_back(visited(10 + i, 10, 0.0, 0.5f));
    }
    children.push_back(unvisited(30, 0.5f));
    return children;
}

// Most rows come in pairs that differ in one input and flip the result. In the value-network row
// the second child has a playout rate of only 0.45 against 0.5, and its network mean of 0.9 lifts
// it past the first.
const std::vector<SelectionCase> SELECTION_CASES = {
    // Prior-model nodes: progressive widening by the node's own visits.
    {"28 visits weigh two children", 28, false, false, BLACK,
     {visited(1, 10, 0.5), visited(2, 10, 0.4), unvisited(3, 0.0f, 0.95)}, 0},
    {"29 visits weigh three children", 29, false, false, BLACK,
     {visited(1, 10, 0.5), visited(2, 10, 0.4), unvisited(3, 0.0f, 0.95)}, 2},
    {"an invalid child is skipped and not counted in the width", 28, false, false, BLACK,
     {invalid(visited(1, 10, 1.0)), visited(2, 10, 0.4), unvisited(3, 0.0f, 0.95)}, 2},
    {"equal values keep the earlier child", 28, false, false, BLACK,
     {visited(1, 10, 0.5), visited(2, 10, 0.5)}, 0},
    {"a strong exploration term prefers the less visited child", 104, false, false, BLACK,
     {visited(1, 100, 0.5), visited(2, 4, 0.45)}, 1, 1.0f, 1.0f},
    {"a weak exploration term prefers the better rate", 104, false, false, BLACK,
     {visited(1, 100, 0.5), visited(2, 4, 0.45)}, 0, 1.0f, 0.01f},
    {"unvisited children go by their AMAF rate", 0, false, false, BLACK,
     {unvisited(1, 0.9f, 0.5), unvisited(2, 0.0f, 0.6)}, 1},
    {"unvisited children with equal AMAF rates go by prior", 0, false, false, BLACK,
     {unvisited(1, 0.1f), unvisited(2, 0.5f)}, 1},
    {"an unvisited prior-model child ignores the unvisited value", 0, false, false, BLACK,
     {unvisited(1, 0.9f, 0.5), unvisited(2, 0.0f, 0.6)}, 1, 25.5f, 0.01f, -5.0f},
    {"black takes the child black wins with", 20, false, false, BLACK,
     {visited(1, 10, 0.7), visited(2, 10, 0.3)}, 0, 1.0f},
    {"white takes the child white wins with", 20, false, false, WHITE,
     {visited(1, 10, 0.7), visited(2, 10, 0.3)}, 1, 1.0f},
    {"a value-network mean is blended into the rate", 20, false, false, BLACK,
     {visited(1, 10, 0.5),
      {.move = 2, .visits = 10, .black_wins = 4.5, .value_count = 1, .value_sum = 0.9}}, 1, 1.0f},
    {"with networks the width is nets_max_children", 0, false, true, BLACK,
     {visited(1, 10, 0.5), visited(2, 10, 0.5), unvisited(3, 0.0f, 0.95)}, 2},
    // Policy-expanded nodes: prior width, PUCT and the prior penalty.
    {"a prior far below the first one stops the walk", 10, true, true, BLACK,
     {visited(1, 10, 0.1, 0.9f), unvisited(2, 0.01f)}, 0},
    {"a prior inside the width makes an unvisited child attractive", 10, true, true, BLACK,
     {visited(1, 10, 0.1, 0.9f), unvisited(2, 0.03f)}, 1},
    {"the unvisited value prices unvisited children", 10, true, true, BLACK,
     {visited(1, 10, 0.1, 0.9f), unvisited(2, 0.03f)}, 0, 25.5f, 0.01f, -1.0f},
    {"a child with prior 0 is never chosen", 5, true, true, BLACK,
     {unvisited(1, 0.0f), visited(2, 5, 0.1, 0.5f)}, 1},
    {"a policy-expanded node weighs 35 children", 110, true, true, BLACK, policy_width_children(), 11},
    // Nothing to choose.
    {"no valid child", 10, false, false, BLACK, {invalid(visited(1, 10, 0.5))}, -1},
    {"no child at all", 10, false, false, BLACK, {}, -1},
};

class SelectChild : public SearchSettingsTest {};

TEST_F(SelectChild, ChoosesByTheFormulaOfTheNode) {
    for (const SelectionCase& c : SELECTION_CASES) {
        SCOPED_TRACE(c.name);
        // All three are written for each row, so a coefficient changed by one row cannot leak into
        // the next.
        Settings::rave_equivalence = c.rave_equivalence;
        Settings::uct_coefficient = c.uct_coefficient;
        Settings::unvisited_value = c.unvisited_value;
        UCTTreeNode node(0);
        node.visits = c.parent_visits;
        node.policy_expanded = c.policy_expanded;
        link_children(node, c.children);
        EXPECT_EQ(child_index(node, node.select_child(c.color, c.use_nets)), c.expected);
    }
}

// Five is the largest thread count without noise. With three equal children a hundred calls must
// all return the first, since a tie keeps the earlier child.
TEST_F(SelectChild, IsDeterministicBelowSixThreads) {
    Settings::threads = 5;
    UCTTreeNode node(0);
    node.visits = 40;
    link_children(node, {visited(1, 20, 0.5), visited(2, 20, 0.5), visited(3, 20, 0.5)});
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(node.select_child(BLACK, false), node.first_child);
    }
}

// If each child wins a third of the calls, the chance that a given one is missed 300 times is
// (2/3)^300, so a failure here is not bad luck.
TEST_F(SelectChild, NoiseBreaksTiesFromSixThreadsOn) {
    Settings::threads = 12;
    UCTTreeNode node(0);
    node.visits = 40;
    link_children(node, {visited(1, 20, 0.5), visited(2, 20, 0.5), visited(3, 20, 0.5)});
    std::vector<int> chosen(3, 0);
    for (int i = 0; i < 300; i++) {
        // The cast relies on a child being found: an index of -1 would become a huge subscript.
        chosen[static_cast<size_t>(child_index(node, node.select_child(BLACK, false)))]++;
    }
    for (int count : chosen) {
        EXPECT_GT(count, 0);
    }
}

class SelectionNoise : public SearchSettingsTest {};

TEST_F(SelectionNoise, RangeGrowsWithTheThreadCount) {
    struct Case {
        int threads;
        float bound;
    };
    // The counts sit on both sides of each step, 5 and 6, then 11 and 12; 64 shows that the range
    // stops growing.
    for (Case c : {Case{1, 0.0f}, Case{5, 0.0f}, Case{6, 0.0025f}, Case{11, 0.0025f}, Case{12, 0.04f},
                   Case{64, 0.04f}}) {
        SCOPED_TRACE(c.threads);
        Settings::threads = c.threads;
        float largest = 0.0f;
        for (int i = 0; i < 2000; i++) {
            const float z = selection_noise();
            ASSERT_GE(z, 0.0f);
            // A bound of 0 needs its own check, because no value is both at least 0 and below 0.
            if (c.bound == 0.0f) {
                ASSERT_EQ(z, 0.0f);
            } else {
                ASSERT_LT(z, c.bound);
            }
            largest = std::max(largest, z);
        }
        // 2000 uniform draws: the largest lies in the top half of the range.
        EXPECT_GE(largest, c.bound / 2);
    }
}

}  // namespace
