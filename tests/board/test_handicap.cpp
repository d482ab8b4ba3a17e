// Handicap placement: the star-point layouts, the grid of empty areas, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/GameState.h"
#include "tests/board/BoardFixtures.h"
#include "tests/search/UCTTreeFixtures.h"

namespace {

GameState new_game(int size) {
    GameState game;
    game.new_game(size, 7.5f);
    return game;
}

// What a refused placement must leave exactly as it was.
struct Snapshot {
    std::uint64_t hash;
    std::uint64_t ko_hash;
    int movenum;
    int to_move;
    int handicap;
    std::size_t history;
    std::string stones;

    explicit Snapshot(const GameState& game)
        : hash(game.hash), ko_hash(game.ko_hash), movenum(game.movenum), to_move(game.to_move),
          handicap(game.handicap), history(game.game_history.size()),
          stones(game.stone_list_text()) {}

    bool operator==(const Snapshot&) const = default;
};

// A placement that starts a game: white to move, handicap recorded, the position as move 0 and
// the only entry of the history, hashes as if computed afresh.
void expect_handicap_start(const GameState& game, int stones) {
    EXPECT_EQ(game.to_move, WHITE);
    EXPECT_EQ(game.handicap, stones);
    EXPECT_EQ(game.movenum, 0);
    ASSERT_EQ(game.game_history.size(), 1u);
    EXPECT_EQ(game.game_history[0].hash, game.hash);
    EXPECT_EQ(game.hash, game.compute_hash());
    EXPECT_EQ(game.ko_hash, game.compute_ko_hash());
    EXPECT_EQ(game.total_stones[BLACK], stones);
    EXPECT_EQ(game.total_stones[WHITE], 0);
    EXPECT_TRUE(board_invariants_hold(game));
}

}  // namespace

// ---- Fixed handicap ----

struct FixedLayout {
    int size;
    int stones;
    const char* list;  // the stones, column by column
    const char* last;  // the stone played last, which pins the order of play
};

class FixedHandicap : public testing::TestWithParam<FixedLayout> {};

TEST_P(FixedHandicap, PlacesTheStarPointsAndStartsTheGame) {
    const FixedLayout& layout = GetParam();
    GameState game = new_game(layout.size);
    ASSERT_TRUE(game.place_fixed_handicap(layout.stones));
    EXPECT_EQ(game.stone_list_text(), layout.list);
    EXPECT_EQ(game.move_to_text(game.last_move), layout.last);
    expect_handicap_start(game, layout.stones);
    // The handicap stones are the start of the game: undo cannot take them back.
    EXPECT_FALSE(game.step_back());
}

INSTANTIATE_TEST_SUITE_P(Layouts, FixedHandicap, testing::Values(
    FixedLayout{9, 2, "C3 G7", "C3"},
    FixedLayout{9, 3, "C3 C7 G7", "C7"},
    FixedLayout{9, 4, "C3 C7 G3 G7", "G3"},
    FixedLayout{9, 5, "C3 C7 E5 G3 G7", "E5"},
    FixedLayout{9, 6, "C3 C5 C7 G3 G5 G7", "C5"},
    FixedLayout{9, 7, "C3 C5 C7 E5 G3 G5 G7", "C5"},
    FixedLayout{9, 8, "C3 C5 C7 E3 E7 G3 G5 G7", "E3"},
    FixedLayout{9, 9, "C3 C5 C7 E3 E5 E7 G3 G5 G7", "E3"},
    FixedLayout{13, 2, "D4 K10", "D4"},
    FixedLayout{13, 3, "D4 D10 K10", "D10"},
    FixedLayout{13, 4, "D4 D10 K4 K10", "K4"},
    FixedLayout{13, 5, "D4 D10 G7 K4 K10", "G7"},
    FixedLayout{13, 6, "D4 D7 D10 K4 K7 K10", "D7"},
    FixedLayout{13, 7, "D4 D7 D10 G7 K4 K7 K10", "D7"},
    FixedLayout{13, 8, "D4 D7 D10 G4 G10 K4 K7 K10", "G4"},
    FixedLayout{13, 9, "D4 D7 D10 G4 G7 G10 K4 K7 K10", "G4"},
    FixedLayout{19, 2, "D4 Q16", "D4"},
    FixedLayout{19, 3, "D4 D16 Q16", "D16"},
    FixedLayout{19, 4, "D4 D16 Q4 Q16", "Q4"},
    FixedLayout{19, 5, "D4 D16 K10 Q4 Q16", "K10"},
    FixedLayout{19, 6, "D4 D10 D16 Q4 Q10 Q16", "D10"},
    FixedLayout{19, 7, "D4 D10 D16 K10 Q4 Q10 Q16", "D10"},
    FixedLayout{19, 8, "D4 D10 D16 K4 K16 Q4 Q10 Q16", "K4"},
    FixedLayout{19, 9, "D4 D10 D16 K4 K10 K16 Q4 Q10 Q16", "K4"},
    // Small and even boards that still take four stones.
    FixedLayout{7, 4, "C3 C5 E3 E5", "E3"},
    FixedLayout{8, 4, "C3 C6 F3 F6", "F3"},
    FixedLayout{10, 4, "C3 C8 H3 H8", "H3"},
    FixedLayout{25, 9, "D4 D13 D22 N4 N13 N22 W4 W13 W22", "N4"}));

struct Refusal {
    const char* what;
    int size;
    int stones;
};

class FixedHandicapRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(FixedHandicapRefusal, ChangesNothing) {
    const Refusal& refusal = GetParam();
    GameState game = new_game(refusal.size);
    const Snapshot before(game);
    EXPECT_FALSE(game.place_fixed_handicap(refusal.stones)) << refusal.what;
    EXPECT_TRUE(Snapshot(game) == before) << refusal.what;
}

INSTANTIATE_TEST_SUITE_P(Counts, FixedHandicapRefusal, testing::Values(
    Refusal{"no stone", 19, 0},
    Refusal{"one stone", 19, 1},
    Refusal{"ten stones", 19, 10},
    Refusal{"a negative count", 19, -3},
    Refusal{"five on an even board", 10, 5},
    Refusal{"nine on an even board", 18, 9},
    Refusal{"five on 7x7", 7, 5},
    Refusal{"two on 6x6", 6, 2},
    Refusal{"four on 6x6", 6, 4},
    Refusal{"two on 2x2", 2, 2}));

TEST(FixedHandicap, RefusesABoardWithStones) {
    for (const char* occupied : {"d4", "k10"}) {  // on a star point and away from all of them
        GameState game = new_game(19);
        ASSERT_TRUE(game.play_from_text("w", occupied));
        const Snapshot before(game);
        EXPECT_FALSE(game.place_fixed_handicap(4)) << occupied;
        EXPECT_TRUE(Snapshot(game) == before) << occupied;
        // The game before the refusal can still be taken back.
        EXPECT_TRUE(game.step_back());
    }
}

TEST(FixedHandicap, WorksAfterPassesOnAnEmptyBoard) {
    GameState game = new_game(19);
    game.play_pass();  // white to move now
    ASSERT_TRUE(game.place_fixed_handicap(3));
    EXPECT_EQ(game.stone_list_text(), "D4 D16 Q16");
    EXPECT_EQ(game.passes, 0);
    expect_handicap_start(game, 3);
}

// ---- Grid handicap ----

struct GridCase {
    int size;
    int asked;
    int placed;
    const char* list;
};

class GridHandicap : public testing::TestWithParam<GridCase> {};

TEST_P(GridHandicap, PlacesOnTheGridInColumnOrder) {
    const GridCase& grid = GetParam();
    GameState game = new_game(grid.size);
    EXPECT_EQ(game.place_grid_handicap(grid.asked), grid.placed);
    EXPECT_EQ(game.stone_list_text(), grid.list);
    EXPECT_EQ(game.total_stones[BLACK], grid.placed);
    // Ordinary moves: the caller decides about the side to move, the count and the history.
    EXPECT_EQ(game.handicap, 0);
    EXPECT_EQ(game.movenum, grid.placed);
    EXPECT_EQ(game.game_history.size(), static_cast<std::size_t>(grid.placed) + 1);
    EXPECT_EQ(game.hash, game.compute_hash());
}

INSTANTIATE_TEST_SUITE_P(Boards, GridHandicap, testing::Values(
    // No grid below 19x19 (the 20x20 board is the exception among the even ones past 19).
    GridCase{9, 5, 0, ""},
    GridCase{13, 5, 0, ""},
    GridCase{18, 5, 0, ""},
    GridCase{19, 0, 0, ""},
    GridCase{19, 3, 3, "D4 D7 D10"},
    GridCase{19, 7, 7, "D4 D7 D10 D13 D16 G4 G7"},
    GridCase{19, 40, 25,
             "D4 D7 D10 D13 D16 G4 G7 G10 G13 G16 K4 K7 K10 K13 K16 N4 N7 N10 N13 N16 "
             "Q4 Q7 Q10 Q13 Q16"},
    GridCase{20, 6, 6, "D4 D7 D10 D13 D16 G4"},
    GridCase{25, 40, 25,
             "D4 D8 D12 D16 D20 H4 H8 H12 H16 H20 M4 M8 M12 M16 M20 Q4 Q8 Q12 Q16 Q20 "
             "U4 U8 U12 U16 U20"}));

TEST(GridHandicap, SkipsPointsWhoseAreaHoldsAStone) {
    GameState game = new_game(19);
    // C8 lies in the 3x3 area of D7 and E11 in that of D10; the other areas stay empty.
    ASSERT_TRUE(game.play_from_text("w", "c8"));
    ASSERT_TRUE(game.play_from_text("w", "e11"));
    EXPECT_EQ(game.place_grid_handicap(4), 4);
    EXPECT_EQ(game.stone_list_text(), "C8 D4 D13 D16 E11 G4");
}

// ---- Free handicap ----

TEST(FreeHandicap, TakesTheStarPointsFirst) {
    GameState game = new_game(19);
    game.place_free_handicap(4);
    EXPECT_EQ(game.stone_list_text(), "D4 D16 Q4 Q16");
    expect_handicap_start(game, 4);
}

TEST(FreeHandicap, FillsUpWithGridPointsWhoseAreaIsEmpty) {
    GameState game = new_game(19);
    game.place_free_handicap(12);
    // The nine star points, then D7, D13 and G4: the grid points on star points are taken.
    EXPECT_EQ(game.stone_list_text(), "D4 D7 D10 D13 D16 G4 K4 K10 K16 Q4 Q10 Q16");
    expect_handicap_start(game, 12);
}

TEST(FreeHandicap, WithoutSearchesOnTheGridOfTheLargestBoard) {
    GameState game = new_game(25);
    // Nine star points, then the 21 grid points whose areas hold none of them.
    game.place_free_handicap(30);
    expect_handicap_start(game, 30);
    for (int x = 0; x < 25; x++) {
        for (int y = 0; y < 25; y++) {
            const bool star = (x == 3 || x == 12 || x == 21) && (y == 3 || y == 12 || y == 21);
            const bool grid = x % 4 == 3 && y % 4 == 3 && x <= 19 && y <= 19
                              && !((x == 3 || x == 11) && (y == 3 || y == 11));
            EXPECT_EQ(game.get_color(game.vertex_at(x, y)), star || grid ? BLACK : EMPTY)
                << x << "," << y;
        }
    }
}

// Stones that neither the star points nor the grid can take are chosen by short searches.
class FreeHandicapSearch : public UCTTreeTest {};

TEST_F(FreeHandicapSearch, ChoosesTheStonesAnEvenBoardCannotPlace) {
    GameState game = new_game(10);  // five stones are refused on the star points, no grid
    game.place_free_handicap(5);
    expect_handicap_start(game, 5);
}

TEST_F(FreeHandicapSearch, AddsToTheStarPointsOnSmallBoards) {
    GameState game = new_game(9);
    game.place_free_handicap(11);
    const std::string stones = game.stone_list_text();
    for (const char* star : {"C3", "C5", "C7", "E3", "E5", "E7", "G3", "G5", "G7"}) {
        EXPECT_NE(stones.find(star), std::string::npos) << star << " in " << stones;
    }
    expect_handicap_start(game, 11);
}

TEST_F(FreeHandicapSearch, CapsTheCountAtHalfTheBoard) {
    GameState game = new_game(5);  // no star points, no grid: every stone is searched
    game.place_free_handicap(20);
    expect_handicap_start(game, 12);
}

// However many stones the searches choose, together they take no more of black's clock than
// one move's budget and a little for each search's fixed work.
TEST_F(FreeHandicapSearch, SearchedStonesShareOneMovesBudget) {
    Settings::max_playouts = 0;  // only the clock ends the searches
    GameState game = new_game(9);
    game.set_time_control(2000, 0, 0, 0);  // about a second a move on 9x9
    const int32_t one_move = game.clock.move_budget(BLACK);
    ASSERT_GT(one_move, 50);
    game.place_free_handicap(40);  // the nine star points, then 31 searched stones
    expect_handicap_start(game, 40);
    EXPECT_LE(2000 - game.clock.remaining[BLACK], 2 * one_move);
}

TEST_F(FreeHandicapSearch, ASearchThatGivesUpPlacesNoStone) {
    // Black cannot win against this komi, so once enough moves have been played for the
    // resignation rule (a third of the board) its searches resign instead of choosing a point.
    Settings::max_playouts = 2000;
    GameState game;
    game.new_game(5, 10000.0f);
    game.place_free_handicap(12);
    EXPECT_LT(game.handicap, 12);
    EXPECT_EQ(game.total_stones[BLACK], game.handicap);
    EXPECT_NE(game.last_move, RESIGN);
    EXPECT_EQ(game.movenum, 0);
    EXPECT_EQ(game.hash, game.compute_hash());
    EXPECT_TRUE(board_invariants_hold(game));
}
