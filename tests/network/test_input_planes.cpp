/*
 * Checks how a position becomes the two sets of 32 input planes, one for the policy network and
 * one for the value network. The tests build a position from a corner diagram or by playing moves,
 * gather either set through small helpers, and compare the plane numbers that hold a named point.
 * Many features appear in both sets under different numbers, such as the ko point in policy plane
 * 27 and value plane 31. Own and opponent planes depend on the side to move, so the diagrams fix
 * it. The last tests cover the eight symmetries and the point order that planes share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "board/HistoryState.h"
#include "network/Network.h"
#include "tests/board/BoardFixtures.h"
#include "tests/network/CornerPosition.h"

namespace {

// Goes from a name to a vertex and then to the plane's bit number: D3 is x 3, y 2, so 2 * 19 + 3 =
// 41.
int index_of(const FastState& state, const std::string& name) {
    return point_index(point(state, name));
}

NetworkPlanes policy_planes(const FastState& state) {
    NetworkPlanes planes;
    // The null pointer declines the optional pointer to the ladder plane; the ladder test below
    // asks for it.
    Network::gather_policy_planes(state, planes, nullptr);
    return planes;
}

NetworkPlanes value_planes(const FastState& state) {
    NetworkPlanes planes;
    Network::gather_value_planes(state, planes);
    return planes;
}

// The planes that hold the point, listed in plane order.
std::vector<int> planes_at(const NetworkPlanes& planes, int index) {
    // The list is complete and ascending, so comparing it with an exact vector also proves that no
    // other plane holds the point.
    std::vector<int> set;
    for (int p = 0; p < static_cast<int>(planes.size()); p++) {
        if (planes[p].test(index)) {
            set.push_back(p);
        }
    }
    return set;
}

}  // namespace

TEST(InputPlanes, EmptyBoardHasItsFixedPlanes) {
    HistoryState state;
    state.new_game(19, 7.5f);
    const NetworkPlanes policy = policy_planes(state);
    const NetworkPlanes value = value_planes(state);
    ASSERT_EQ(policy.size(), 32u);
    ASSERT_EQ(value.size(), 32u);

    EXPECT_EQ(policy[0].count(), 361u);
    // Four whole lines, x and y at 2 and 16, have 4 * 19 = 76 points; their four crossings are
    // counted twice, which leaves 72.
    EXPECT_EQ(policy[31].count(), 72u);
    EXPECT_EQ(value[30], policy[31]);
    // Interior, edge and corner points: 4, 3 and 2 liberties after a move of either colour.
    EXPECT_EQ(planes_at(policy, index_of(state, "K10")), (std::vector<int>{0, 16, 22}));
    // For these points the plane is the liberty count plus 12 for the side to move and plus 18 for
    // the opponent: 3 liberties give 15 and 21.
    EXPECT_EQ(planes_at(policy, index_of(state, "A10")), (std::vector<int>{0, 15, 21}));
    EXPECT_EQ(planes_at(policy, index_of(state, "A1")), (std::vector<int>{0, 14, 20}));
    // In the value set the same counts lie two planes higher: 4 liberties give 18 and 24.
    EXPECT_EQ(planes_at(value, index_of(state, "K10")), (std::vector<int>{0, 18, 24}));
    EXPECT_EQ(planes_at(value, index_of(state, "A10")), (std::vector<int>{0, 17, 23}));
    EXPECT_EQ(planes_at(value, index_of(state, "A1")), (std::vector<int>{0, 16, 22}));

    // The line plane holds whole lines, edge points included.
    for (const auto& [x, y, on_line] : std::vector<std::tuple<int, int, bool>>{
             {0, 2, true}, {2, 0, true}, {16, 18, true}, {1, 1, false}, {3, 3, false}}) {
        EXPECT_EQ(policy[31].test(y * 19 + x), on_line) << x << "," << y;
    }
}

TEST(InputPlanes, StonesByLibertiesSplitAtFiveAndSix) {
    // Black's string on the fourth line has 8 liberties, white's on the first line 6: both in
    // the last class of either network.
    const FastState state = corner_position({
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . X X X . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". O O O O . . . .",
    });
    const NetworkPlanes policy = policy_planes(state);
    const NetworkPlanes value = value_planes(state);
    const int black = index_of(state, "D4");
    const int white = index_of(state, "B1");
    // Black to move: black's stones are own.
    EXPECT_EQ(planes_at(policy, black), (std::vector<int>{1, 7}));
    EXPECT_EQ(planes_at(value, black), (std::vector<int>{1, 8}));
    // The third plane marks white stones as such, next to their opponent and liberty planes.
    EXPECT_EQ(planes_at(policy, white), (std::vector<int>{2, 12, 30}));
    EXPECT_EQ(planes_at(value, white), (std::vector<int>{2, 14, 29}));

    // Changing only the turn swaps own and opponent: white's stones go from planes 2 and 12 to 1
    // and 7. Plane 30 goes by colour, so it stays.
    FastState white_to_move = state;
    white_to_move.set_to_move(WHITE);
    EXPECT_EQ(planes_at(policy_planes(white_to_move), white), (std::vector<int>{1, 7, 30}));
    EXPECT_EQ(planes_at(value_planes(white_to_move), black), (std::vector<int>{2, 14}));
}

TEST(InputPlanes, WhiteStonesAreMarkedOnlyForAKomiAboveThreeQuarters) {
    // The size of the komi counts, not its sign, and the limit itself is excluded. 0.75 is exact
    // in a float, so that case really sits on the boundary.
    for (const auto& [komi, marked] : std::vector<std::pair<float, bool>>{
             {0.5f, false}, {0.75f, false}, {-0.75f, false}, {0.76f, true}, {-7.5f, true}, {7.5f, true}}) {
        for (int to_move : {BLACK, WHITE}) {
            const FastState state = corner_position({". O .", ". . .", ". . X"}, to_move, komi);
            const int white = index_of(state, "B3");
            EXPECT_EQ(policy_planes(state)[30].test(white), marked) << komi;
            EXPECT_EQ(value_planes(state)[29].test(white), marked) << komi;
            EXPECT_FALSE(policy_planes(state)[30].test(index_of(state, "C1")));
            // The diagram has a single white stone, so a count of 1 means that nothing else is
            // marked.
            EXPECT_EQ(policy_planes(state)[30].count(), marked ? 1u : 0u);
        }
    }
}

TEST(InputPlanes, SuicidePointsHaveNoLibertiesAfterMove) {
    // White at A1 would be a suicide; black there joins two stones into a string of 3 liberties.
    const FastState state = corner_position({
        ". . .",
        "X . .",
        ". X .",
    });
    const NetworkPlanes planes = policy_planes(state);
    // The joined black string has the liberties A3, B2 and C1, hence plane 15. White's suicide
    // sets none of the opponent's planes, so only the empty plane is left beside it.
    EXPECT_EQ(planes_at(planes, index_of(state, "A1")), (std::vector<int>{0, 15}));
    const NetworkPlanes value = value_planes(state);
    EXPECT_EQ(planes_at(value, index_of(state, "A1")), (std::vector<int>{0, 17}));
}

TEST(InputPlanes, MovePlanesMarkTheLastTwoStonesNotPasses) {
    HistoryState state;
    state.new_game(19, 7.5f);
    state.play_move(BLACK, point(state, "D4"));
    state.play_move(WHITE, point(state, "Q16"));
    NetworkPlanes planes = policy_planes(state);
    EXPECT_EQ(planes[28].count(), 1u);
    EXPECT_TRUE(planes[28].test(index_of(state, "Q16")));
    EXPECT_EQ(planes[29].count(), 1u);
    EXPECT_TRUE(planes[29].test(index_of(state, "D4")));

    // A pass ends the history shown: plane 29 stays empty although white's Q16 came just before
    // it.
    state.play_move(BLACK, PASS);
    planes = policy_planes(state);
    EXPECT_EQ(planes[28].count(), 0u) << "the last move is a pass";
    EXPECT_EQ(planes[29].count(), 0u) << "no move before a pass is shown";

    state.play_move(WHITE, point(state, "C3"));
    planes = policy_planes(state);
    EXPECT_TRUE(planes[28].test(index_of(state, "C3")));
    EXPECT_EQ(planes[29].count(), 0u) << "the move before was a pass";
}

TEST(InputPlanes, KoSquareIsMarkedInBothSets) {
    // Black C2 takes the white stone at B2 and leaves a ko there.
    FastState state = corner_position({
        ". X O .",
        "X O . O",
        ". X O .",
    });
    EXPECT_EQ(policy_planes(state)[27].count(), 0u);
    state.play_move(BLACK, point(state, "C2"));
    // Asserted first, so that a ko the board failed to record is not taken for a fault in the
    // planes.
    ASSERT_EQ(state.get_ko_square(), point(state, "B2"));
    const NetworkPlanes policy = policy_planes(state);
    const NetworkPlanes value = value_planes(state);
    EXPECT_EQ(policy[27].count(), 1u);
    EXPECT_TRUE(policy[27].test(index_of(state, "B2")));
    EXPECT_EQ(value[31], policy[27]);
}

// White's C3 is in atari with its last liberty at D3, which has two empty neighbours: the
// ladder plane marks D3 when the ladder across the board catches the extension.
Diagram ladder_corner(const std::string& row7) {
    // Black's stones at B3, C4, C2 and D2 leave D3 as the only way out, with D4 and E3 empty
    // beyond it. The third row from the top is the seventh line, where a white stone at F7 breaks
    // the ladder.
    return {
        ". . . . . . . . .",
        ". . . . . . . . .",
        row7,
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . X . . . . . .",
        ". X O . . . . . .",
        ". . X X . . . . .",
        ". . . . . . . . .",
    };
}

TEST(InputPlanes, LadderPlaneMarksCaughtEscapesOfOwnStrings) {
    struct Case {
        const char* name;
        Diagram diagram;
        bool marked;
    };
    const Case cases[] = {
        {"the ladder works", ladder_corner(". . . . . . . . ."), true},
        {"a white breaker on the path", ladder_corner(". . . . . O . . ."), false},
        {"three empty neighbours at the liberty",
         {". . X . .", ". X O . .", ". . X . .", ". . . . ."}, false},
    };
    for (const Case& c : cases) {
        const FastState white = corner_position(c.diagram, WHITE);
        const NetworkPlane* ladder = nullptr;
        NetworkPlanes planes;
        Network::gather_policy_planes(white, planes, &ladder);
        // The returned pointer points into the caller's own planes, so it is usable only as long
        // as they are.
        ASSERT_EQ(ladder, &planes[25]);
        const int escape = index_of(white, "D3");
        EXPECT_EQ(planes[25].test(escape), c.marked) << c.name;
        EXPECT_EQ(planes[25].count(), c.marked ? 1u : 0u) << c.name;
        EXPECT_EQ(value_planes(white)[27], planes[25]) << c.name;
        // Seen from black, whose strings are not in atari, nothing is marked.
        EXPECT_EQ(policy_planes(corner_position(c.diagram, BLACK))[25].count(), 0u) << c.name;
    }
}

TEST(InputPlanes, LadderAtariPlaneMarksAtarisThatCatch) {
    // White's C3 has two liberties, C4 and D3: black's atari at C4 drives it into the ladder.
    Diagram diagram = ladder_corner(". . . . . . . . .");
    // The sixth of nine rows is the fourth line, so this takes away black's C4. An atari at D3
    // instead would let white out at C4, which has three empty neighbours.
    diagram[5] = ". . . . . . . . .";
    const FastState black = corner_position(diagram, BLACK);
    const NetworkPlanes policy = policy_planes(black);
    EXPECT_TRUE(policy[26].test(index_of(black, "C4")));
    EXPECT_FALSE(policy[26].test(index_of(black, "D3")));
    EXPECT_EQ(value_planes(black)[28], policy[26]);
}

TEST(Symmetry, EveryMapIsUndoneByItsInverse) {
    for (int k = 0; k < 8; k++) {
        const int inverse = inverse_symmetry[k];
        std::vector<bool> hit(361, false);
        for (int y = 0; y < 19; y++) {
            for (int x = 0; x < 19; x++) {
                // The inverse is applied first and its result, split back into column and row,
                // goes through map k. Every point must come back to itself.
                const int inner = symmetry_index(inverse, x, y);
                const int back = symmetry_index(k, inner % 19, inner / 19);
                EXPECT_EQ(back, y * 19 + x) << "k " << k;
                hit[symmetry_index(k, x, y)] = true;
            }
        }
        EXPECT_EQ(std::count(hit.begin(), hit.end(), true), 361) << "k " << k << " is a permutation";
    }
    // Fixed points pin the numbering, which the round trip alone would not. Map 5 sends the corner
    // (0, 0) to (0, 18) and map 6 sends that back; map 4 swaps x and y, so (3, 7) gives 64 and not
    // 136; map 3 goes to the opposite corner.
    EXPECT_EQ(symmetry_index(5, 0, 0), 18 * 19);
    EXPECT_EQ(symmetry_index(6, 0, 18), 0);
    EXPECT_EQ(symmetry_index(4, 3, 7), 3 * 19 + 7);
    EXPECT_EQ(symmetry_index(3, 0, 0), 360);
}

TEST(Symmetry, PointIndexOfVertices) {
    HistoryState state;
    state.new_game(19, 7.5f);
    for (int y = 0; y < 19; y++) {
        for (int x = 0; x < 19; x++) {
            // Rows of 19 starting from y 0, the same order as the bits of a plane.
            EXPECT_EQ(point_index(state.vertex_at(x, y)), y * 19 + x);
        }
    }
}
