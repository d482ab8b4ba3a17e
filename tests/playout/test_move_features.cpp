#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/HistoryState.h"
#include "playout/MoveFeatures.h"
#include "playout/OwnershipStats.h"
#include "tests/board/BoardFixtures.h"

namespace {

using namespace prior_feature;

// A position from a diagram with no ko point and no earlier moves, then the listed moves played
// in turn starting with the side to move.
FastState position_after(const Diagram& diagram, int to_move, const std::vector<std::string>& moves) {
    HistoryState position = position_from_diagram<HistoryState>(diagram, to_move);
    position.ko_square = PASS;
    for (const std::string& move : moves) {
        position.play_move(point(position, move));
    }
    return position;
}

std::vector<int> set_bits(const MoveFeatures& features) {
    std::vector<int> bits;
    for (int b = 0; b < PRIOR_FEATURE_COUNT; b++) {
        if (features.features[b]) {
            bits.push_back(b);
        }
    }
    return bits;
}

MoveFeatures features_of(const FastState& position, int vertex) {
    const std::vector<int> no_influence(static_cast<std::size_t>(position.num_squares), 0);
    MoveFeatures features;
    features.features.set();  // gather must clear what an earlier move left
    features.gather(position, no_influence, no_influence, vertex);
    return features;
}

// Sets the ownership statistics as if `playouts` playouts had been counted.
void set_ownership(int playouts, int black_wins, int vertex, int black_owned, int winner_owned) {
    OwnershipStats& stats = OwnershipStats::get_instance();
    stats.reset();
    stats.playouts = playouts;
    stats.black_wins = black_wins;
    stats.black_owned[vertex] = black_owned;
    stats.winner_owned[vertex] = winner_owned;
}

class MoveFeaturesTest : public testing::Test {
protected:
    void SetUp() override { OwnershipStats::get_instance().reset(); }
    void TearDown() override { OwnershipStats::get_instance().reset(); }
};

struct FeatureCase {
    const char* name;
    Diagram diagram;
    int to_move;
    std::vector<std::string> played;  // after the diagram, alternating from to_move
    std::string move;
    std::vector<int> bits;  // every bit that must be set, and no other
};

class FeatureCases : public MoveFeaturesTest, public testing::WithParamInterface<FeatureCase> {};

// With no playouts counted the share of the point is not a number: no bit of 0-16, and the
// share classes that ask for "not above 0.4" (27, 40, 47, 64) hold.
TEST_P(FeatureCases, ExactlyTheseBits) {
    const FeatureCase& c = GetParam();
    const FastState position = position_after(c.diagram, c.to_move, c.played);
    const MoveFeatures features = features_of(position, point(position, c.move));
    EXPECT_EQ(set_bits(features), c.bits);
    EXPECT_EQ(features.pattern_key,
              position.prior_pattern_key(point(position, c.move), position.get_to_move() == WHITE));
}

const Diagram EMPTY_9 = {
    ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .",
    ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .",
    ". . . . . . . . .", ". . . . . . . . .", ". . . . . . . . .",
};

INSTANTIATE_TEST_SUITE_P(
    Positions, FeatureCases,
    testing::Values(
        // D5 takes the second-last liberty of D4: opponent liberties 2.
        FeatureCase{"Atari",
                    {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . X O . . .", ". . . X . . .",
                     ". . . . . . .", ". . . . . . ."},
                    BLACK, {}, "D5",
                    {OPPONENT_LIBS + 0, OPPONENT_BY_SHARE + 2, EDGE_DISTANCE + 2}},
        // Extending the one stone in atari at D4; three empty neighbours, own liberties 1.
        FeatureCase{"SavesOneStone",
                    {". . . . . . .", ". . . . . . .", ". . . O . . .", ". . O X . . .", ". . . O . . .",
                     ". . . . . . .", ". . . . . . ."},
                    BLACK, {}, "E4",
                    {SAVES_STRING + 0, SAVES_WITH_EMPTY + 3, SAVES_BY_SHARE + 2, FEW_OWN_LIBS_UNOWNED,
                     EDGE_DISTANCE + 2}},
        FeatureCase{"SavesTwoStones",
                    {". . . . . . .", ". . . . . . .", ". . O O . . .", ". O X X . . .", ". . O O . . .",
                     ". . . . . . .", ". . . . . . ."},
                    BLACK, {}, "E4",
                    {SAVES_STRING + 1, SAVES_WITH_EMPTY + 3, SAVES_BY_SHARE + 2, FEW_OWN_LIBS_UNOWNED,
                     EDGE_DISTANCE + 2}},
        FeatureCase{"SavesThreeStones",
                    {". . . . . . .", ". . . . . . .", ". O O O . . .", "O X X X . . .", ". O O O . . .",
                     ". . . . . . .", ". . . . . . ."},
                    BLACK, {}, "E4",
                    {SAVES_STRING + 2, SAVES_WITH_EMPTY + 3, SAVES_BY_SHARE + 2, FEW_OWN_LIBS_UNOWNED,
                     EDGE_DISTANCE + 2}},
        FeatureCase{"SavesFourStones",
                    {". . . . . . .", ". . . . . . .", ". O O O O . .", "O X X X X . .", ". O O O O . .",
                     ". . . . . . .", ". . . . . . ."},
                    BLACK, {}, "F4",
                    {SAVES_STRING + 3, SAVES_WITH_EMPTY + 3, SAVES_BY_SHARE + 2, FEW_OWN_LIBS_UNOWNED,
                     EDGE_DISTANCE + 1}},
        // G1 would leave the five stones with one liberty: a self-atari saves nothing.
        FeatureCase{"ExtendingIntoSelfAtariSavesNothing",
                    {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                     ". O O O O O .", "O X X X X X ."},
                    BLACK, {}, "G1",
                    {FEW_OWN_LIBS_UNOWNED, SELF_ATARI, EDGE_DISTANCE + 0}},
        // Saved at C1 with two empty neighbours (D1, C2); the ladder along the edge catches them.
        FeatureCase{"LadderEscapeThatFails",
                    {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                     "O O . . . . .", "X X . . . . ."},
                    BLACK, {}, "C1",
                    {SAVES_STRING + 1, SAVES_WITH_EMPTY + 2, SAVES_BY_SHARE + 2, FEW_OWN_LIBS_UNOWNED,
                     EDGE_DISTANCE + 0, LADDER_ESCAPE_FAILS}},
        // B1 between two white stones: one liberty, nothing captured.
        FeatureCase{"SelfAtari",
                    {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                     ". O . . . . .", ". . O . . . ."},
                    BLACK, {}, "B1",
                    {SELF_ATARI, OPPONENT_LIBS + 1, OPPONENT_BY_SHARE + 2, EDGE_DISTANCE + 0}},
        FeatureCase{"CapturesOneStone",
                    {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . X . . . .",
                     ". X O . . . .", ". . X . . . ."},
                    BLACK, {}, "D2",
                    {CAPTURES + 0, CAPTURES_BY_SHARE + 2, OPPONENT_BY_SHARE + 2, EDGE_DISTANCE + 1}},
        // White to move captures two black stones; the stones of the side to move count as own.
        FeatureCase{"WhiteCapturesTwoStones",
                    {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . O O . . .",
                     ". O X X . . .", ". . O O . . ."},
                    WHITE, {}, "E2",
                    {CAPTURES + 1, CAPTURES_BY_SHARE + 2, OPPONENT_BY_SHARE + 2, EDGE_DISTANCE + 1}},
        FeatureCase{"CapturesFiveStones",
                    {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
                     "X X X X X . .", "O O O O O . ."},
                    BLACK, {}, "F1",
                    {CAPTURES + 3, CAPTURES_BY_SHARE + 2, OPPONENT_BY_SHARE + 2, EDGE_DISTANCE + 0}},
        // Own string of 3 liberties (C2), opponent string of 2 (D3-D2) next to the point: the
        // opponent is one liberty behind; two empty neighbours.
        FeatureCase{"LibertyRace",
                    {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . X . . .", ". . . O X . .",
                     ". . X O . . .", ". . . X . . ."},
                    BLACK, {}, "C3",
                    {TWO_EMPTY_OWN_LIBS + 1, FEW_OWN_LIBS_UNOWNED, OPPONENT_LIBS + 0, LIBERTY_RACE + 3,
                     OPPONENT_BY_SHARE + 2, EDGE_DISTANCE + 2}},
        // After black C3 and white D3: C4 is orthogonal to C3 (the move before) and diagonal to D3
        // (the last move), and C3's string touches both C4 and D3.
        FeatureCase{"NextToLastMovesSharingOneString",
                    EMPTY_9, BLACK, {"C3", "D3"}, "C4",
                    {THREE_EMPTY_OWN_LIBS + 1, FEW_OWN_LIBS_UNOWNED, EDGE_DISTANCE + 2,
                     LAST_MOVE_DISTANCE + 1, PREV_MOVE_DISTANCE + 0, SHARES_STRINGS + 0}},
        // White D3 between black C3 and D4: C4 touches both of them.
        FeatureCase{"SharingTwoStrings",
                    EMPTY_9, BLACK, {"C3", "A9", "D4", "D3"}, "C4",
                    {TWO_EMPTY_OWN_LIBS + 1, FEW_OWN_LIBS_UNOWNED, EDGE_DISTANCE + 2, LAST_MOVE_DISTANCE + 1,
                     PREV_MOVE_DISTANCE + 0, SHARES_STRINGS + 1}},
        // A knight's move from the last move (dx 2, dy 1) is distance 5; far from the move before.
        FeatureCase{"KnightsMoveAndFarAway",
                    EMPTY_9, WHITE, {"A9", "E5"}, "G6",
                    {EDGE_DISTANCE + 2, LAST_MOVE_DISTANCE + 3, PREV_MOVE_DISTANCE + 13}},
        // Distance 17 and more share one bit: J1 to A9 is 8 + 8 + 8.
        FeatureCase{"VeryFarFromTheLastMove",
                    EMPTY_9, WHITE, {"A9"}, "J1",
                    {EDGE_DISTANCE + 0, LAST_MOVE_DISTANCE + 15}},
        FeatureCase{"ThreeThreePoint", EMPTY_9, BLACK, {}, "C3", {EDGE_DISTANCE + 2}},
        FeatureCase{"SecondLine", EMPTY_9, BLACK, {}, "H5", {EDGE_DISTANCE + 1}},
        FeatureCase{"Centre", EMPTY_9, BLACK, {}, "E5", {EDGE_DISTANCE + 4}}),
    [](const testing::TestParamInfo<FeatureCase>& param) { return std::string(param.param.name); });

TEST_F(MoveFeaturesTest, FarFromTheEdgeAndOneLastMove) {
    const FastState position = position_after(
        std::vector<std::string>(19, std::string(19, '.')), BLACK, {"D4"});
    // White to move after D4; K10 is 9 points from every edge, at 6 + 6 + 6 from D4.
    const MoveFeatures features = features_of(position, point(position, "K10"));
    EXPECT_EQ(set_bits(features), (std::vector<int>{EDGE_DISTANCE + 5, LAST_MOVE_DISTANCE + 15}));
}

TEST_F(MoveFeaturesTest, PassBitsFollowThePassCount) {
    FastState position = position_after(EMPTY_9, BLACK, {"E5"});
    const std::vector<std::vector<int>> expected = {
        {CRITICALITY, PASS_MOVE},
        {CRITICALITY, PASS_MOVE + 1},
        {CRITICALITY},
    };
    // Ownership never reaches a pass: the counts below would set share bits for a point.
    set_ownership(100, 50, 0, 100, 100);
    for (const auto& bits : expected) {
        const MoveFeatures features = features_of(position, PASS);
        EXPECT_EQ(set_bits(features), bits) << "after " << position.get_passes() << " passes";
        EXPECT_EQ(features.pattern_key, 0xffffff);
        position.play_move(PASS);
    }
}

TEST_F(MoveFeaturesTest, KoPointMakesTheOpponentLibertyBits) {
    FastState position = position_after(
        {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . X O . . .", ". . . X . . .",
         ". . . . . . .", ". . . . . . ."},
        BLACK, {});
    const int move = point(position, "D5");
    position.ko_square = point(position, "A1");
    EXPECT_TRUE(features_of(position, move).features[KO_OPPONENT_LIBS]);
    EXPECT_FALSE(features_of(position, move).features[KO_OPPONENT_LIBS + 1]);
    // The border square that a new game leaves as the ko point counts as one too.
    position.ko_square = 0;
    EXPECT_TRUE(features_of(position, move).features[KO_OPPONENT_LIBS]);
    position.ko_square = PASS;
    EXPECT_FALSE(features_of(position, move).features[KO_OPPONENT_LIBS]);
}

TEST_F(MoveFeaturesTest, InfluenceAndTerritoryBitsReadTheMapsAtThePoint) {
    const FastState position = position_after(EMPTY_9, BLACK, {});
    const int move = point(position, "E5");
    std::vector<int> influence(static_cast<std::size_t>(position.num_squares), 0);
    std::vector<int> territory = influence;
    influence[move] = -3;
    MoveFeatures features;
    features.gather(position, influence, territory, move);
    EXPECT_TRUE(features.features[INFLUENCE]);
    EXPECT_FALSE(features.features[TERRITORY]);
    territory[move] = 7;
    influence[move] = 0;
    features.gather(position, influence, territory, move);
    EXPECT_FALSE(features.features[INFLUENCE]);
    EXPECT_TRUE(features.features[TERRITORY]);
}

// ---- Ownership bits ----

struct ShareCase {
    int black_owned;  // of 10 playouts
    int to_move;
    std::vector<int> share_bits;
};

class ShareClasses : public MoveFeaturesTest, public testing::WithParamInterface<ShareCase> {};

TEST_P(ShareClasses, OwnShareOfThePoint) {
    const ShareCase& c = GetParam();
    const FastState position = position_after(EMPTY_9, c.to_move, {});
    const int move = point(position, "E5");
    set_ownership(10, 5, move, c.black_owned, 5);
    const MoveFeatures features = features_of(position, move);
    std::vector<int> share_bits;
    for (int b = OWN_SHARE; b < OWN_SHARE + 10; b++) {
        if (features.features[b]) {
            share_bits.push_back(b);
        }
    }
    EXPECT_EQ(share_bits, c.share_bits);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, ShareClasses,
    testing::Values(ShareCase{0, BLACK, {0}}, ShareCase{1, BLACK, {1}}, ShareCase{4, BLACK, {4}},
                    ShareCase{5, BLACK, {5}},
                    // 0.7f and 0.9f lie just below 0.7 and 0.9: in both neighbouring classes.
                    ShareCase{7, BLACK, {6, 7}}, ShareCase{9, BLACK, {8, 9}}, ShareCase{10, BLACK, {9}},
                    // White's share is 1 minus black's, in single precision: 1 - 0.8f is below 0.2.
                    ShareCase{10, WHITE, {0}}, ShareCase{3, WHITE, {6, 7}}, ShareCase{8, WHITE, {1}}));

struct CriticalityCase {
    int black_owned;  // of 100 playouts, 50 of them won by black
    int winner_owned;
    std::vector<int> bits;
};

class CriticalityClasses : public MoveFeaturesTest, public testing::WithParamInterface<CriticalityCase> {};

TEST_P(CriticalityClasses, OwnerWinningBeyondChance) {
    const CriticalityCase& c = GetParam();
    const FastState position = position_after(EMPTY_9, BLACK, {});
    const int move = point(position, "E5");
    set_ownership(100, 50, move, c.black_owned, c.winner_owned);
    const MoveFeatures features = features_of(position, move);
    std::vector<int> bits;
    for (int b = CRITICALITY; b < CRITICALITY + 7; b++) {
        if (features.features[b]) {
            bits.push_back(b);
        }
    }
    EXPECT_EQ(bits, c.bits);
}

// With black winning half the playouts, independence gives 0.5 to the owner winning; the
// criticality is the winner's share of the point beyond that, and 0 below it.
INSTANTIATE_TEST_SUITE_P(Criticality, CriticalityClasses,
                         testing::Values(CriticalityCase{50, 40, {10}}, CriticalityCase{50, 50, {10}},
                                         // 0.03 rounds to 0.03f, below 0.03: both classes.
                                         CriticalityCase{50, 53, {10, 11}}, CriticalityCase{50, 55, {11}},
                                         CriticalityCase{50, 60, {12}}, CriticalityCase{50, 63, {13}},
                                         CriticalityCase{50, 68, {14}}, CriticalityCase{50, 72, {15}},
                                         CriticalityCase{50, 80, {16}}, CriticalityCase{50, 100, {16}}));

TEST_F(MoveFeaturesTest, CaptureOfThreeStonesWithLowShare) {
    const FastState position = position_after(
        {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". X X X . . .",
         "X O O O . . .", ". X X X . . ."},
        BLACK, {});
    const int move = point(position, "E2");
    set_ownership(10, 5, move, 3, 5);
    const MoveFeatures features = features_of(position, move);
    EXPECT_TRUE(features.features[CAPTURES + 2]);
    EXPECT_TRUE(features.features[CAPTURES_BY_SHARE + 2]);
    EXPECT_TRUE(features.features[OWN_SHARE + 3]);
    // A high share moves the capture into the first class.
    set_ownership(10, 5, move, 8, 5);
    const MoveFeatures owned = features_of(position, move);
    EXPECT_TRUE(owned.features[CAPTURES_BY_SHARE + 0]);
    EXPECT_FALSE(owned.features[CAPTURES_BY_SHARE + 2]);
    // A contested one into the second.
    set_ownership(10, 5, move, 5, 5);
    EXPECT_TRUE(features_of(position, move).features[CAPTURES_BY_SHARE + 1]);
}

}  // namespace
