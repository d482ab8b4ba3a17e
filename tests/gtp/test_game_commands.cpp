// The GTP game commands: board size, clearing, komi, moves, undo and the board diagram.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/gtp/GameCommandFixture.h"

namespace {

const std::string OK = "= \n\n";

std::string fail(const std::string& text) {
    return "? " + text + "\n\n";
}

// A line with the answer it must get, for commands that must not change the game.
struct Refused {
    const char* line;
    const char* answer;
};

}  // namespace

// ---- Every refusal leaves the game as it was ----

class RefusedCommand : public GameCommandTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedCommand, AnswersAFailureAndChangesNothing) {
    ASSERT_EQ(answer("play b d4"), OK);
    const std::uint64_t hash = game.hash;
    const int size = game.board_size;
    const float komi = game.komi;
    const std::size_t history = game.game_history.size();
    EXPECT_EQ(answer(GetParam().line), GetParam().answer) << GetParam().line;
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.board_size, size);
    EXPECT_EQ(game.komi, komi);
    EXPECT_EQ(game.game_history.size(), history);
}

INSTANTIATE_TEST_SUITE_P(Lines, RefusedCommand, ::testing::Values(
    Refused{"boardsize 1", "? unacceptable size\n\n"},
    Refused{"boardsize 26", "? unacceptable size\n\n"},
    Refused{"boardsize 0", "? unacceptable size\n\n"},
    Refused{"boardsize -19", "? unacceptable size\n\n"},
    Refused{"boardsize", "? syntax not understood\n\n"},
    Refused{"boardsize nine", "? syntax not understood\n\n"},
    Refused{"boardsize 99999999999", "? syntax not understood\n\n"},
    // A size is a whole number: nothing may follow its digits.
    Refused{"boardsize 9.5", "? syntax not understood\n\n"},
    Refused{"boardsize 19x19", "? syntax not understood\n\n"},
    Refused{"komi", "? syntax not understood\n\n"},
    Refused{"komi seven", "? syntax not understood\n\n"},
    Refused{"komi nan", "? syntax not understood\n\n"},
    Refused{"komi 1e99", "? syntax not understood\n\n"},
    // Komi the engine cannot score: beyond the area of the largest board.
    Refused{"komi 3e9", "? syntax not understood\n\n"},
    Refused{"komi -1e38", "? syntax not understood\n\n"},
    Refused{"komi 625.5", "? syntax not understood\n\n"},
    Refused{"komi -626", "? syntax not understood\n\n"},
    Refused{"komi 7.5", "= \n\n"},  // the current komi: nothing to change
    Refused{"komi +7.5", "= \n\n"},
    Refused{"komi 6.5x", "? syntax not understood\n\n"},
    Refused{"komi 6.5.5", "? syntax not understood\n\n"},
    Refused{"komi 0x10", "? syntax not understood\n\n"},
    Refused{"play b", "? syntax not understood\n\n"},
    Refused{"play", "? syntax not understood\n\n"},
    Refused{"play x d5", "? illegal move\n\n"},
    Refused{"play b z99", "? illegal move\n\n"},
    Refused{"play b i5", "? illegal move\n\n"},
    Refused{"play w d4", "? illegal move\n\n"},   // occupied
    Refused{"play b a0", "? illegal move\n\n"},
    Refused{"play b a20", "? illegal move\n\n"},
    Refused{"7 play b a20", "?7 illegal move\n\n"},
    // A word that is no vertex, "pass" or "resign" is no move at all.
    Refused{"play b xpassx", "? syntax not understood\n\n"},
    Refused{"play w resigned", "? syntax not understood\n\n"},
    Refused{"play b d4x", "? syntax not understood\n\n"},
    Refused{"play b 44", "? syntax not understood\n\n"},
    Refused{"play pass", "? syntax not understood\n\n"},
    Refused{"play resign", "? syntax not understood\n\n"},
    Refused{"play x pass", "? illegal move\n\n"},
    Refused{"kgs-chat", "? I'm a go bot, not a chat bot.\n\n"},
    Refused{"kgs-chat game opponent hello", "? I'm a go bot, not a chat bot.\n\n"},
    Refused{"3 kgs-chat private x hi", "?3 I'm a go bot, not a chat bot.\n\n"},
    Refused{"kgs-game_over", "= \n\n"}));

// ---- boardsize and clear_board ----

TEST_F(GameCommandTest, BoardsizeStartsAnEmptyBoardAndKeepsKomi) {
    ASSERT_EQ(answer("komi 6.5"), OK);
    for (int size : {2, 9, 25, 19}) {
        ASSERT_EQ(answer("play b b2"), OK);
        EXPECT_EQ(answer("boardsize " + std::to_string(size)), OK) << size;
        EXPECT_EQ(game.board_size, size);
        EXPECT_EQ(game.komi, 6.5f);
        EXPECT_EQ(game.total_stones[BLACK] + game.total_stones[WHITE], 0);
        EXPECT_EQ(game.movenum, 0);
        EXPECT_EQ(game.game_history.size(), 1u);
        EXPECT_EQ(game.to_move, BLACK);
    }
}

TEST_F(GameCommandTest, ClearBoardKeepsSizeAndKomiAndDropsHandicap) {
    ASSERT_EQ(answer("boardsize 13"), OK);
    ASSERT_EQ(answer("komi 0.5"), OK);
    ASSERT_EQ(answer("fixed_handicap 3"), "= D4 D10 K10\n\n");
    ASSERT_EQ(answer("play w g7"), OK);
    EXPECT_EQ(answer("clear_board"), OK);
    EXPECT_EQ(game.board_size, 13);
    EXPECT_EQ(game.komi, 0.5f);
    EXPECT_EQ(game.handicap, 0);
    EXPECT_EQ(game.stone_list_text(), "");
    EXPECT_EQ(game.to_move, BLACK);
    EXPECT_EQ(answer("undo"), fail("cannot undo"));
}

TEST_F(GameCommandTest, KomiTakesAnyReadableNumber) {
    EXPECT_EQ(answer("komi -3"), OK);
    EXPECT_EQ(game.komi, -3.0f);
    EXPECT_EQ(answer("4 komi 0"), "=4 \n\n");
    EXPECT_EQ(game.komi, 0.0f);
    // The area of the largest board, either way, is still a komi.
    EXPECT_EQ(answer("komi 625"), OK);
    EXPECT_EQ(game.komi, 625.0f);
    EXPECT_EQ(answer("komi -625"), OK);
    EXPECT_EQ(game.komi, -625.0f);
}

// ---- play ----

TEST_F(GameCommandTest, PlayPutsTheStoneOfTheNamedColour) {
    EXPECT_EQ(answer("play w d4"), OK);
    EXPECT_EQ(game.get_color(game.vertex_at(3, 3)), WHITE);
    EXPECT_EQ(answer("PLAY BLACK Q16"), OK);  // lowered by the executor
    EXPECT_EQ(game.get_color(game.vertex_at(15, 15)), BLACK);
    EXPECT_EQ(answer("play white t19"), OK);
    EXPECT_EQ(game.get_color(game.vertex_at(18, 18)), WHITE);
    EXPECT_EQ(game.movenum, 3);
}

TEST_F(GameCommandTest, PassAndResignAreMovesOfTheNamedColour) {
    // White passes first on a fresh board: black is then to move, and the record says so.
    EXPECT_EQ(answer("play w pass"), OK);
    EXPECT_EQ(game.to_move, BLACK);
    EXPECT_EQ(game.passes, 1);
    EXPECT_EQ(game.last_move, PASS);
    EXPECT_EQ(game.hash, game.compute_hash(game.passes));
    ASSERT_EQ(answer("play b d4"), OK);
    ASSERT_EQ(game.to_move, WHITE);
    // Black named, white to move: black passes, and white is still to move.
    EXPECT_EQ(answer("play b pass"), OK);
    EXPECT_EQ(game.to_move, WHITE);
    EXPECT_EQ(game.passes, 1);
    // A resignation is kept as a pass of the colour that resigned.
    EXPECT_EQ(answer("play black resign"), OK);
    EXPECT_EQ(game.to_move, WHITE);
    EXPECT_EQ(game.passes, 2);
    EXPECT_EQ(game.last_move, PASS);
    EXPECT_EQ(game.total_stones[BLACK], 1);
    EXPECT_EQ(answer("PLAY W PASS"), OK);  // lowered by the executor
    EXPECT_EQ(game.to_move, BLACK);
    EXPECT_EQ(game.movenum, 5);
    EXPECT_EQ(game.hash, game.compute_hash(game.passes));
    const std::string record = answer("printsgf");
    EXPECT_NE(record.find(";W[tt];B[dp];B[tt];B[tt];W[tt])"), std::string::npos) << record;
}

// A 5x5 game in which black has just taken a ko at C3, and the points that a
// stone could take back at once or that would be a suicide.
class PlayRulesTest : public GameCommandTest {
protected:
    PlayRulesTest() {
        // . . . . .
        // . X O . .
        // X . X O .     black C3 has just taken white B3
        // . X O . .
        // X . . . .
        EXPECT_EQ(answer("boardsize 5"), OK);
        for (const char* line : {"play b b4", "play w c4", "play b a3", "play w b3", "play b b2",
                                 "play w d3", "play b a1", "play w c2", "play b c3"}) {
            EXPECT_EQ(answer(line), OK) << line;
        }
    }
};

TEST_F(PlayRulesTest, TheKoCannotBeTakenBackAtOnce) {
    ASSERT_EQ(game.get_color(game.vertex_at(1, 2)), EMPTY);
    const std::uint64_t hash = game.hash;
    EXPECT_EQ(answer("play w b3"), "? illegal move\n\n");
    EXPECT_EQ(answer("3 play white b3"), "?3 illegal move\n\n");
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.movenum, 9);
    // Black may fill the ko point; after a move elsewhere white may take the ko back.
    EXPECT_EQ(answer("play w e5"), OK);
    EXPECT_EQ(answer("play b e1"), OK);
    EXPECT_EQ(answer("play w b3"), OK);
    EXPECT_EQ(game.get_color(game.vertex_at(2, 2)), EMPTY);
    EXPECT_EQ(answer("play b c3"), "? illegal move\n\n");
    EXPECT_EQ(answer("play b b3"), "? illegal move\n\n");  // occupied
}

TEST_F(PlayRulesTest, AfterAPassTheTakerMayFillTheKoPoint) {
    // The ko point stays recorded through the pass, but black filling it retakes nothing.
    EXPECT_EQ(answer("play w pass"), OK);
    EXPECT_EQ(answer("play b b3"), OK);
    EXPECT_EQ(game.get_color(game.vertex_at(1, 2)), BLACK);
    EXPECT_EQ(game.to_move, WHITE);
}

TEST_F(PlayRulesTest, ASuicideIsRefusedAndACaptureIsNot) {
    // White A2 would have no liberty (A1, A3 and B2 are black) and capture nothing (A1 keeps
    // B1).
    const std::uint64_t hash = game.hash;
    EXPECT_EQ(answer("play w a2"), "? illegal move\n\n");
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.movenum, 9);
    // Once B1 is white, A2 takes A1's last liberty: a capture, not a suicide.
    EXPECT_EQ(answer("play w b1"), OK);
    EXPECT_EQ(answer("play b e1"), OK);
    EXPECT_EQ(answer("play w a2"), OK);
    EXPECT_EQ(game.get_color(game.vertex_at(0, 0)), EMPTY);
    EXPECT_EQ(game.get_color(game.vertex_at(0, 1)), WHITE);
    EXPECT_EQ(game.prisoners[WHITE], 1);
}

TEST_F(GameCommandTest, PlayCapturesAndUndoRestoresTheStones) {
    ASSERT_EQ(answer("boardsize 9"), OK);
    for (const char* line : {"play b e5", "play w e6", "play b d6", "play w a1", "play b f6",
                             "play w a2", "play b e7"}) {
        ASSERT_EQ(answer(line), OK) << line;
    }
    EXPECT_EQ(game.get_color(game.vertex_at(4, 5)), EMPTY);
    EXPECT_EQ(game.prisoners[BLACK], 1);
    EXPECT_EQ(answer("undo"), OK);
    EXPECT_EQ(game.get_color(game.vertex_at(4, 5)), WHITE);
    EXPECT_EQ(game.prisoners[BLACK], 0);
    EXPECT_EQ(game.to_move, BLACK);
}

// ---- undo ----

TEST_F(GameCommandTest, UndoStepsBackToTheStartAndNoFurther) {
    const std::uint64_t start = game.hash;
    ASSERT_EQ(answer("play b d4"), OK);
    ASSERT_EQ(answer("play w pass"), OK);
    EXPECT_EQ(answer("undo"), OK);
    EXPECT_EQ(answer("2 undo"), "=2 \n\n");
    EXPECT_EQ(game.hash, start);
    EXPECT_EQ(game.to_move, BLACK);
    EXPECT_EQ(answer("undo"), fail("cannot undo"));
    EXPECT_EQ(answer("5 undo"), "?5 cannot undo\n\n");
    EXPECT_EQ(game.hash, start);
}

TEST_F(GameCommandTest, KomiSetLastStaysThroughUndoAndRedo) {
    // Controllers set the komi after clear_board, so the first position was stored with the
    // earlier one.
    ASSERT_EQ(answer("boardsize 9"), OK);
    ASSERT_EQ(answer("clear_board"), OK);
    ASSERT_EQ(answer("komi 3"), OK);
    ASSERT_EQ(answer("play b e5"), OK);
    ASSERT_EQ(answer("komi 0.5"), OK);  // and once more in the middle of the game
    ASSERT_EQ(answer("play w c3"), OK);
    EXPECT_EQ(answer("undo"), OK);
    EXPECT_EQ(game.komi, 0.5f);
    EXPECT_EQ(answer("undo"), OK);
    EXPECT_EQ(game.komi, 0.5f);
    EXPECT_EQ(answer("final_score"), "= W+0.5\n\n");
    EXPECT_NE(answer("printsgf").find("KM[0.5]"), std::string::npos);
    EXPECT_TRUE(game.step_forward());
    EXPECT_EQ(game.komi, 0.5f);
}

// ---- showboard ----

TEST_F(GameCommandTest, ShowboardAnswersEmptyAndDrawsOnStandardError) {
    ASSERT_EQ(answer("boardsize 5"), OK);
    ASSERT_EQ(answer("play b c3"), OK);
    ::testing::internal::CaptureStderr();
    const std::string out = answer("showboard");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, OK);
    EXPECT_NE(err.find("White (O) to move"), std::string::npos) << err;
    EXPECT_NE(err.find("a b c d e"), std::string::npos) << err;
    EXPECT_NE(err.find("Black time"), std::string::npos) << err;
}
