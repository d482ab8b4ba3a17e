// The GTP handicap commands: fixed_handicap and set_free_handicap, and their refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/gtp/GameCommandFixture.h"

namespace {

// The whole answer of a command that succeeds without text. It matches only lines sent without an
// id, since an id stands right after the sign, as in "=8 D4".
const std::string OK = "= \n\n";
const std::string NOT_VALID = "? Not a valid number of handicap stones\n\n";
const std::string NOT_EMPTY = "? board not empty\n\n";

// A command line and its exact answer on a board of the given size. Two suites below share it: the
// first takes accepted and refused lines, the second only refused ones.
struct HandicapAnswer {
    int size;
    const char* line;
    const char* answer;
};

}  // namespace

// ---- fixed_handicap ----

class FixedHandicapCommand : public GameCommandTest,
                             public ::testing::WithParamInterface<HandicapAnswer> {};

// One body serves both outcomes: after the answer is compared, its first character picks the state
// to check. An id does not disturb this, because "?3 ..." still begins with the question mark.
TEST_P(FixedHandicapCommand, AnswersTheStonesOrRefuses) {
    const HandicapAnswer& c = GetParam();
    ASSERT_EQ(answer("boardsize " + std::to_string(c.size)), OK);
    // Taken after boardsize, so it stands for the empty board of this row's size.
    const std::uint64_t empty = game.hash;
    const std::string got = answer(c.line);
    EXPECT_EQ(got, c.answer) << c.size << ": " << c.line;
    if (got[0] == '?') {
        EXPECT_EQ(game.hash, empty);
        EXPECT_EQ(game.handicap, 0);
        EXPECT_EQ(game.to_move, BLACK);
    } else {
        // Black's stones count as the start position, not as moves: white is to move, the move
        // number stays 0 and undo has nothing to take back.
        EXPECT_EQ(game.to_move, WHITE);
        EXPECT_EQ(game.movenum, 0);
        EXPECT_EQ(answer("undo"), "? cannot undo\n\n");
    }
}

// Stones are listed by column, then by row, so on 9x9 the centre E5 stands between C7 and G3.
// Counts run from 2 to 9 on 19x19, with 1 and 10 as the nearest refusals. The board limits them
// too: 10x10 and 7x7 refuse five stones, and 6x6 refuses even two.
INSTANTIATE_TEST_SUITE_P(Lines, FixedHandicapCommand, ::testing::Values(
    HandicapAnswer{19, "fixed_handicap 4", "= D4 D16 Q4 Q16\n\n"},
    HandicapAnswer{19, "8 fixed_handicap 9", "=8 D4 D10 D16 K4 K10 K16 Q4 Q10 Q16\n\n"},
    HandicapAnswer{9, "fixed_handicap 2", "= C3 G7\n\n"},
    HandicapAnswer{9, "fixed_handicap 5", "= C3 C7 E5 G3 G7\n\n"},
    HandicapAnswer{13, "fixed_handicap 6", "= D4 D7 D10 K4 K7 K10\n\n"},
    HandicapAnswer{19, "fixed_handicap 1", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "fixed_handicap 10", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "fixed_handicap", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "fixed_handicap four", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "fixed_handicap -4", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "fixed_handicap 4.5", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "fixed_handicap 4x", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "fixed_handicap 99999999999", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{10, "fixed_handicap 5", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{7, "fixed_handicap 5", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{6, "3 fixed_handicap 2", "?3 Not a valid number of handicap stones\n\n"}));

TEST_F(GameCommandTest, FixedHandicapRefusesABoardWithStonesAndKeepsTheGame) {
    ASSERT_EQ(answer("play b k10"), OK);
    // The pass hands the turn back to black, so the refusal below cannot be put down to white
    // being to move.
    ASSERT_EQ(answer("play w pass"), OK);
    const std::uint64_t hash = game.hash;
    EXPECT_EQ(answer("fixed_handicap 4"), NOT_EMPTY);
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.stone_list_text(), "K10");
    EXPECT_EQ(game.movenum, 2);
    EXPECT_EQ(game.handicap, 0);
    // The count is checked too, and an empty board after the refusal takes the stones.
    EXPECT_EQ(answer("fixed_handicap 1"), NOT_EMPTY);
    ASSERT_EQ(answer("clear_board"), OK);
    EXPECT_EQ(answer("fixed_handicap 2"), "= D4 Q16\n\n");
    // The two handicap stones just placed block a second handicap, although no move has been
    // played; the first count of 2 stays.
    EXPECT_EQ(answer("fixed_handicap 2"), NOT_EMPTY);
    EXPECT_EQ(game.handicap, 2);
}

// ---- set_free_handicap ----

TEST_F(GameCommandTest, SetFreeHandicapStonesAreTheStartPosition) {
    EXPECT_EQ(answer("set_free_handicap d4 q16"), "= D4 Q16\n\n");
    EXPECT_EQ(game.handicap, 2);
    EXPECT_EQ(game.total_stones[BLACK], 2);
    EXPECT_EQ(game.to_move, WHITE);
    // As the other placements make them: move 0 of the game, no moves to take back.
    EXPECT_EQ(game.movenum, 0);
    // The single entry is the start position with the stones already on it, which is why undo
    // fails next.
    EXPECT_EQ(game.game_history.size(), 1u);
    EXPECT_EQ(answer("undo"), "? cannot undo\n\n");
    EXPECT_EQ(game.hash, game.compute_hash());
}

TEST_F(GameCommandTest, SetFreeHandicapRefusesABoardWithStones) {
    ASSERT_EQ(answer("play b c3"), OK);
    const std::uint64_t hash = game.hash;
    EXPECT_EQ(answer("set_free_handicap d4 q16"), NOT_EMPTY);
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.stone_list_text(), "C3");
    EXPECT_EQ(game.handicap, 0);
    // The undo shows that the refusal left the history alone: black's C3 can still be taken back.
    EXPECT_EQ(answer("undo"), OK);
}

TEST_F(GameCommandTest, SetFreeHandicapRefusedLeavesTheGameAsItWas) {
    ASSERT_EQ(answer("boardsize 9"), OK);
    const std::uint64_t hash = game.hash;
    // Each line begins with a point that is free on 9x9 and fails later: at z99 off the board, or
    // at a point named twice. If stones were placed as they are read, D4 or A1 would remain after
    // the refusal.
    for (const char* line : {"set_free_handicap d4 z99 q16", "set_free_handicap a1 a1",
                             "set_free_handicap c3 d4 e5 c3"}) {
        EXPECT_EQ(answer(line), "? illegal move\n\n") << line;
        EXPECT_EQ(game.stone_list_text(), "") << line;
        EXPECT_EQ(game.handicap, 0) << line;
        EXPECT_EQ(game.movenum, 0) << line;
        EXPECT_EQ(game.game_history.size(), 1u) << line;
        EXPECT_EQ(game.to_move, BLACK) << line;
        EXPECT_EQ(game.hash, hash) << line;
    }
    // An empty board scores as bare komi, so a leftover stone would show here. The valid line
    // after it needs no clear_board first.
    EXPECT_EQ(answer("final_score"), "= W+7.5\n\n");
    EXPECT_EQ(answer("set_free_handicap a1 c3"), "= A1 C3\n\n");
    EXPECT_EQ(game.handicap, 2);
}

// ---- place_free_handicap ----

TEST_F(GameCommandTest, PlaceFreeHandicapAnswersTheStones) {
    EXPECT_EQ(answer("place_free_handicap 4"), "= D4 D16 Q4 Q16\n\n");
    EXPECT_EQ(game.handicap, 4);
    EXPECT_EQ(game.to_move, WHITE);
    EXPECT_EQ(answer("undo"), "? cannot undo\n\n");
    // Needed before the next request, since a board that holds stones is refused whatever the
    // count.
    ASSERT_EQ(answer("clear_board"), OK);
    // Twelve is more than fixed_handicap grants. The answer holds its nine points for 19x19 plus
    // D7, D13 and G4, sorted in among them.
    EXPECT_EQ(answer("7 place_free_handicap 12"),
              "=7 D4 D7 D10 D13 D16 G4 K4 K10 K16 Q4 Q10 Q16\n\n");
}

// A fixture of its own, because googletest runs all rows of a parameterised suite through every
// TEST_P of that suite, and these rows need a different start.
class RefusedFreeHandicap : public GameCommandTest,
                            public ::testing::WithParamInterface<HandicapAnswer> {};

TEST_P(RefusedFreeHandicap, ChangesNothing) {
    const HandicapAnswer& c = GetParam();
    ASSERT_EQ(answer("boardsize " + std::to_string(c.size)), OK);
    // A pass adds a move but no stone. The board is still empty, so the count alone causes the
    // refusal, and a move number of 1 afterwards proves that the game was not restarted.
    ASSERT_EQ(answer("play w pass"), OK);
    const std::uint64_t hash = game.hash;
    EXPECT_EQ(answer(c.line), c.answer) << c.size << ": " << c.line;
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.handicap, 0);
    EXPECT_EQ(game.movenum, 1);
}

// The upper limit rounds down: 361 / 2 gives 180, so 181 is the first count refused on 19x19, as
// 41 is on 9x9 (81 / 2 = 40) and 3 on 2x2.
INSTANTIATE_TEST_SUITE_P(Lines, RefusedFreeHandicap, ::testing::Values(
    HandicapAnswer{19, "place_free_handicap", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "place_free_handicap x", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "place_free_handicap 4.5", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "place_free_handicap 0", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "place_free_handicap 1", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "place_free_handicap -5", "? Not a valid number of handicap stones\n\n"},
    // Half the board is the most: 180 on 19x19, 40 on 9x9, 2 on 2x2.
    HandicapAnswer{19, "place_free_handicap 181", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{9, "place_free_handicap 41", "? Not a valid number of handicap stones\n\n"},
    HandicapAnswer{2, "4 place_free_handicap 3", "?4 Not a valid number of handicap stones\n\n"},
    HandicapAnswer{19, "place_free_handicap 99999999999",
                   "? Not a valid number of handicap stones\n\n"}));

TEST_F(GameCommandTest, PlaceFreeHandicapRefusesABoardWithStones) {
    ASSERT_EQ(answer("play b c3"), OK);
    const std::uint64_t hash = game.hash;
    EXPECT_EQ(answer("place_free_handicap 4"), NOT_EMPTY);
    // A count of 1 is invalid as well, yet the answer names the board: stones on it take
    // precedence over a bad count.
    EXPECT_EQ(answer("place_free_handicap 1"), NOT_EMPTY);
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.stone_list_text(), "C3");
    EXPECT_EQ(answer("undo"), OK);
}
