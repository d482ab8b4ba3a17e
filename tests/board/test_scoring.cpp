#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Board.h"
#include "board/FastState.h"
#include "playout/OwnershipStats.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

// The points of a reach set as coordinate text, column by column, for readable failures.
std::string reach_text(const Board& board, const std::bitset<MAX_SQUARES>& reach) {
    std::string text;
    for (int x = 0; x < board.board_size; x++) {
        for (int y = 0; y < board.board_size; y++) {
            const int v = board.vertex_at(x, y);
            if (reach[v]) {
                if (!text.empty()) {
                    text += ' ';
                }
                text += board.vertex_to_text(v);
            }
        }
    }
    return text;
}

// A map read back as a diagram of numbers, top row first, for comparison with an expected one.
std::vector<std::vector<int>> map_rows(const Board& board, const std::vector<int>& map) {
    std::vector<std::vector<int>> rows;
    for (int y = board.board_size - 1; y >= 0; y--) {
        std::vector<int> row;
        for (int x = 0; x < board.board_size; x++) {
            row.push_back(map[board.vertex_at(x, y)]);
        }
        rows.push_back(row);
    }
    return rows;
}

bool border_entries_are_zero(const Board& board, const std::vector<int>& map) {
    for (int v = 0; v < board.num_squares; v++) {
        if (board.square[v] == BORDER && map[v] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---- Reach and area score ----

class EmptyBoardScore : public testing::TestWithParam<int> {};

TEST_P(EmptyBoardScore, NobodyOwnsAnything) {
    Board board;
    board.setup(GetParam());
    EXPECT_TRUE(board.reachable_points(BLACK).none());
    EXPECT_TRUE(board.reachable_points(WHITE).none());
    EXPECT_FLOAT_EQ(board.area_score(7.5f), -7.5f);
    EXPECT_FLOAT_EQ(board.quick_score(7.5f), -7.5f);
    const std::vector<int> map = board.dilation_erosion_map(5, 21);
    ASSERT_EQ(static_cast<int>(map.size()), board.num_squares);
    for (int value : map) {
        EXPECT_EQ(value, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyBoardScore, testing::Values(2, 9, 19, 25));

TEST(AreaScore, LoneStoneReachesTheWholeBoard) {
    for (int size : {2, 5, 19}) {
        Board board;
        board.setup(size);
        bool captured = false;
        board.place_stone(BLACK, board.vertex_at(size / 2, size / 2), captured);
        EXPECT_EQ(static_cast<int>(board.reachable_points(BLACK).count()), size * size);
        EXPECT_FLOAT_EQ(board.area_score(0.5f), static_cast<float>(size * size) - 0.5f);
    }
}

TEST(Reach, StopsAtTheOtherColourAndCoversConnectedEmpties) {
    // Each colour's reach ends at the other colour's wall.
    const Board board = board_from_diagram({
        ". . X O .",
        ". . X O .",
        "X X X O .",
        "O O O O .",
        ". . . . .",
    });
    EXPECT_EQ(reach_text(board, board.reachable_points(BLACK)), "A3 A4 A5 B3 B4 B5 C3 C4 C5");
    EXPECT_EQ(reach_text(board, board.reachable_points(WHITE)),
              "A1 A2 B1 B2 C1 C2 D1 D2 D3 D4 D5 E1 E2 E3 E4 E5");
    EXPECT_FLOAT_EQ(board.area_score(0.0f), 9.0f - 16.0f);
}

struct AreaCase {
    const char* name;
    Diagram diagram;
    float komi;
    float expected;
};

class AreaScoreCases : public testing::TestWithParam<AreaCase> {};

TEST_P(AreaScoreCases, CountsPointsReachedByOneColourOnly) {
    const Board board = board_from_diagram(GetParam().diagram);
    EXPECT_FLOAT_EQ(board.area_score(GetParam().komi), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Diagrams, AreaScoreCases,
    testing::Values(
        // The shared liberties of the C column touch both colours: nobody's.
        AreaCase{"SharedColumnIsNeutral",
                 {
                     ". X . O .",
                     "X X . O O",
                     ". X . O .",
                     "X X . O O",
                     ". X . O .",
                 },
                 0.5f, -0.5f},
        // A stone on a shared point counts for its colour, its neighbours stay shared.
        AreaCase{"StoneOnASharedPoint",
                 {
                     ". X . O .",
                     "X X . O O",
                     ". X X O .",
                     "X X . O O",
                     ". X . O .",
                 },
                 0.0f, 1.0f},
        // Seki: C5 and C4 are the only liberties of both corner strings and count for nobody.
        AreaCase{"SekiLibertiesAreNeutral",
                 {
                     "X X . O O",
                     "X X . O O",
                     "O O O X X",
                     ". . O X .",
                     ". . O X .",
                 },
                 0.0f, 10.0f - 13.0f},
        AreaCase{"KomiComesOffBlack",
                 {
                     "X . .",
                     ". . .",
                     ". . .",
                 },
                 7.5f, 1.5f},
        AreaCase{"WhiteAhead",
                 {
                     ". O .",
                     "O O O",
                     "X . .",
                 },
                 0.0f, -5.0f}),
    [](const testing::TestParamInfo<AreaCase>& param) { return std::string(param.param.name); });

// ---- Quick score ----

struct QuickCase {
    const char* name;
    Diagram diagram;
    float komi;
    float expected;
};

class QuickScoreCases : public testing::TestWithParam<QuickCase> {};

TEST_P(QuickScoreCases, StonesAndOnePointEyes) {
    const Board board = board_from_diagram(GetParam().diagram);
    EXPECT_FLOAT_EQ(board.quick_score(GetParam().komi), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Diagrams, QuickScoreCases,
    testing::Values(
        // Corner eye A5 (2 black + 2 border), edge eye C5 (3 black + border), centre eye B3.
        QuickCase{"BlackEyesInCornerOnEdgeAndInside",
                  {
                      ". X . X .",
                      "X X X X .",
                      "X . X . .",
                      "X X X . .",
                      ". . . . .",
                  },
                  0.0f, 11.0f + 3.0f},
        // Territory bigger than one point counts nothing beyond the stones.
        QuickCase{"TwoPointSpaceIsNoEye",
                  {
                      "X X X X .",
                      "X . . X .",
                      "X X X X .",
                      ". . . . .",
                      ". . . . .",
                  },
                  0.0f, 10.0f},
        // An empty point with stones of both colours around it is nobody's.
        QuickCase{"MixedNeighboursCountNothing",
                  {
                      ". . . . .",
                      ". X . . .",
                      "X . O . .",
                      ". O . . .",
                      ". . . . .",
                  },
                  0.0f, 0.0f},
        QuickCase{"WhiteEyeAndKomi",
                  {
                      ". O . . .",
                      "O O . . .",
                      ". . . . .",
                      ". . . X .",
                      ". . . . .",
                  },
                  0.5f, 1.0f - 4.0f - 0.5f}),
    [](const testing::TestParamInfo<QuickCase>& param) { return std::string(param.param.name); });

// ---- Influence maps ----

TEST(DilationErosion, OneDilationOfALoneStone) {
    Board board = board_from_diagram({
        ". . . . .",
        ". . . . .",
        ". . X . .",
        ". . . . .",
        ". . . . .",
    });
    const std::vector<int> map = board.dilation_erosion_map(1, 0);
    EXPECT_EQ(map_rows(board, map), (std::vector<std::vector<int>>{
                                        {0, 0, 0, 0, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 1, 128, 1, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 0, 0, 0, 0},
                                    }));
    EXPECT_TRUE(border_entries_are_zero(board, map));
}

TEST(DilationErosion, PointBetweenBothColoursStaysZero) {
    const Board board = board_from_diagram({
        ". . . . .",
        ". . . . .",
        ". X . O .",
        ". . . . .",
        ". . . . .",
    });
    EXPECT_EQ(map_rows(board, board.dilation_erosion_map(1, 0)), (std::vector<std::vector<int>>{
                                                                     {0, 0, 0, 0, 0},
                                                                     {0, 1, 0, -1, 0},
                                                                     {1, 128, 0, -128, -1},
                                                                     {0, 1, 0, -1, 0},
                                                                     {0, 0, 0, 0, 0},
                                                                 }));
    // Second dilation: the stones grow by their positive (negative) neighbours; C4 and C2 touch
    // both sides and stay 0.
    EXPECT_EQ(map_rows(board, board.dilation_erosion_map(2, 0)), (std::vector<std::vector<int>>{
                                                                     {0, 1, 0, -1, 0},
                                                                     {2, 2, 0, -2, -2},
                                                                     {2, 131, 0, -131, -2},
                                                                     {2, 2, 0, -2, -2},
                                                                     {0, 1, 0, -1, 0},
                                                                 }));
}

TEST(DilationErosion, ErosionCountsOnlyNeighboursOnTheBoard) {
    // B3 has three empty neighbours and the border above: one erosion takes 3.
    const Board board = board_from_diagram({
        ". X .",
        ". . .",
        ". . O",
    });
    const std::vector<int> map = board.dilation_erosion_map(0, 1);
    EXPECT_EQ(map[point(board, "B3")], 125);
    // C1 is a corner: two neighbours on the board.
    EXPECT_EQ(map[point(board, "C1")], -126);
    EXPECT_TRUE(border_entries_are_zero(board, map));
}

TEST(DilationErosion, ErosionStopsAtZero) {
    const Board board = board_from_diagram({
        ". . .",
        ". X .",
        ". . .",
    });
    // After one dilation the edge points hold 1; an erosion removes them without going negative.
    const std::vector<int> map = board.dilation_erosion_map(1, 1);
    EXPECT_EQ(map_rows(board, map), (std::vector<std::vector<int>>{
                                        {0, 0, 0},
                                        {0, 128, 0},
                                        {0, 0, 0},
                                    }));
}

TEST(DilationErosion, ColoursSwappedNegateTheMap) {
    const Diagram black_view = {
        ". . X O . . .",
        ". X . X O . .",
        ". X . X O . .",
        ". . X O . O .",
        ". X X O . . .",
        ". . . X O . .",
        ". . . . . . .",
    };
    const Diagram white_view = colours_swapped(black_view);
    const Board black = board_from_diagram(black_view);
    const Board white = board_from_diagram(white_view);
    const std::vector<int> a = black.dilation_erosion_map(5, 10);
    const std::vector<int> b = white.dilation_erosion_map(5, 10);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t v = 0; v < a.size(); v++) {
        EXPECT_EQ(a[v], -b[v]) << v;
    }
}

TEST(DilationErosion, TerritoryMapOfASettledCorner) {
    // Black's wall encloses the left side; the maps give it black influence and the open right
    // side, near white's wall, white influence.
    const Board board = board_from_diagram({
        ". . X O . . .",
        ". . X O . . .",
        ". . X O . . .",
        ". . X O . . .",
        ". . X O . . .",
        ". . X O . . .",
        ". . X O . . .",
    });
    const std::vector<int> map = board.dilation_erosion_map(5, 10);
    for (const char* black_point : {"A1", "B4", "A7", "C4"}) {
        EXPECT_GT(map[point(board, black_point)], 0) << black_point;
    }
    for (const char* white_point : {"G1", "F4", "E7", "D4"}) {
        EXPECT_LT(map[point(board, white_point)], 0) << white_point;
    }
}

// ---- Printing a map ----

TEST(PrintMap, MarksEachPointByInfluenceAndColour) {
    const Board board = board_from_diagram({
        "X O .",
        ". X O",
        "O . .",
    });
    std::vector<int> map(static_cast<std::size_t>(board.num_squares), 0);
    map[point(board, "A3")] = 5;    // black stone, black influence
    map[point(board, "B3")] = 2;    // white stone inside black influence
    map[point(board, "C3")] = 1;    // empty, black
    map[point(board, "A2")] = -1;   // empty, white
    map[point(board, "B2")] = -3;   // black stone inside white influence
    map[point(board, "C2")] = -9;   // white stone, white
    // A1 (white stone), B1 and C1 (empty) have none.
    const std::string text = captured_log([&] { board.print_map(map); });
    EXPECT_EQ(text,
              "X w x \n"
              "o b O \n"
              ". . . \n");
}

// ---- Dead stones by ownership ----

class DeadStoneCopy : public testing::Test {
protected:
    void SetUp() override { OwnershipStats::get_instance().reset(); }
    void TearDown() override { OwnershipStats::get_instance().reset(); }

    // Counts `playouts` playouts, in `black_owned` of which black owned the point.
    static void own(const Board& board, const char* where, int black_owned, int playouts = 100) {
        OwnershipStats& stats = OwnershipStats::get_instance();
        stats.playouts = playouts;
        stats.black_owned[point(board, where)] = black_owned;
    }

    const Board board = board_from_diagram({
        "X . O",
        ". . .",
        "O . X",
    });
};

TEST_F(DeadStoneCopy, NoPlayoutsTakeNothingOff) {
    const Board copy = board.copy_without_dead_stones();
    EXPECT_EQ(copy.square, board.square);
}

TEST_F(DeadStoneCopy, SharesDecideWhichStonesGo) {
    own(board, "A3", 10);  // black stone, black owns it in 10%: dead
    own(board, "C1", 20);  // black stone at exactly 20%: stays
    own(board, "C3", 81);  // white stone, black owns it in 81%: dead
    own(board, "A1", 80);  // white stone at 80% (0.8f, not above it): stays
    const Board copy = board.copy_without_dead_stones();
    EXPECT_EQ(copy.get_color(point(board, "A3")), EMPTY);
    EXPECT_EQ(copy.get_color(point(board, "C1")), BLACK);
    EXPECT_EQ(copy.get_color(point(board, "C3")), EMPTY);
    EXPECT_EQ(copy.get_color(point(board, "A1")), WHITE);
    // Only colours change; the original keeps its stones.
    EXPECT_EQ(copy.total_stones, board.total_stones);
    EXPECT_EQ(board.get_color(point(board, "A3")), BLACK);
}

TEST_F(DeadStoneCopy, MapsLeaveDeadStonesOut) {
    const Board position = board_from_diagram({
        ". . . . . . .",
        ". . . . . . .",
        ". . . X . . .",
        ". . X O X . .",
        ". . . . . . .",
        ". . . . . . .",
        ". . . . . . .",
    });
    for (const char* black : {"D5", "C4", "E4"}) {
        own(position, black, 100);
    }
    own(position, "D4", 95);
    const Board alive_only = board_from_diagram({
        ". . . . . . .",
        ". . . . . . .",
        ". . . X . . .",
        ". . X . X . .",
        ". . . . . . .",
        ". . . . . . .",
        ". . . . . . .",
    });
    EXPECT_EQ(position.influence_map(), alive_only.dilation_erosion_map(5, 21));
    EXPECT_EQ(position.territory_map(), alive_only.dilation_erosion_map(5, 10));
    EXPECT_NE(position.influence_map(), position.dilation_erosion_map(5, 21));
}

TEST_F(DeadStoneCopy, BothMapsAtOnceFromPrivateStatisticsMatchTheSeparateMaps) {
    const Board position = board_from_diagram({
        ". . . . . . . . .",
        ". . O . . . . . .",
        ". . . . . X . . .",
        ". . . . X O X . .",
        ". X . . . X . . .",
        ". . . . . . . O .",
        ". . O O . . . . .",
        ". X . . . . . . .",
        ". . . . . . . . .",
    });
    // The white stone surrounded in the middle is dead to private statistics; the process-wide
    // ones, left empty, take nothing off.
    OwnershipStats ownership;
    ownership.playouts = 100;
    ownership.black_owned[point(position, "F6")] = 97;
    const PriorMaps maps = position.prior_maps(ownership);
    const Board counted = position.copy_without_dead_stones(ownership);
    EXPECT_EQ(counted.get_color(point(position, "F6")), EMPTY);
    EXPECT_EQ(maps.influence, counted.dilation_erosion_map(5, 21));
    EXPECT_EQ(maps.territory, counted.dilation_erosion_map(5, 10));
    EXPECT_NE(maps.influence, position.influence_map()) << "the process-wide statistics were read";
    EXPECT_NE(maps.influence, maps.territory);
}

// ---- Final score ----

TEST(FinalScore, EmptyBoardWithoutDeadStoneRemoval) {
    FastState state;
    state.setup(19);
    state.komi = 7.5f;
    float win_rate = -1.0f;
    EXPECT_FLOAT_EQ(state.final_score(&win_rate, false), -7.5f);
    EXPECT_EQ(win_rate, -1.0f) << "not written without removal";
    // Handicap stones are paid for like komi.
    state.handicap = 2;
    bool captured = false;
    state.place_stone(BLACK, state.vertex_at(3, 3), captured);
    EXPECT_FLOAT_EQ(state.final_score(nullptr, false), 361.0f - 9.5f);
}

TEST(FinalScore, DeadStoneInsideBlacksAreaCountsForBlack) {
    ensure_playout_settings();
    const FastState position = state_from_diagram(SETTLED_WITH_DEAD_STONE, BLACK, "", 7.5f);
    // Left on the board, the white stone makes black's side neutral: 9 - 37 - 7.5.
    EXPECT_FLOAT_EQ(position.final_score(nullptr, false), -35.5f);
    // Taken off, black has 45 points to white's 36.
    float win_rate = -1.0f;
    EXPECT_FLOAT_EQ(position.final_score(&win_rate, true), 1.5f);
    EXPECT_GE(win_rate, 0.0f);
    EXPECT_LE(win_rate, 1.0f);
}
