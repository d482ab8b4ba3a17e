/*
 * Tests playing, undoing and setting up a game through GameState's public interface. A test builds
 * a game with new_game or from a diagram, plays moves as text or as vertices, and compares the
 * fields with worked-out values or with an earlier copy. Two quantities run through the checks:
 * game_history, which holds the starting position plus one entry per recorded move, and movenum,
 * the place in that list, which step_back and step_forward shift without changing its length.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "board/GameState.h"
#include "tests/board/BoardFixtures.h"

namespace {

GameState new_game(int size) {
    GameState game;
    game.new_game(size, 7.5f);
    return game;
}

std::string lower(std::string text) {
    for (char& c : text) {
        // std::tolower is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

// ---- Moves given as text ----

struct TextMove {
    const char* color;
    const char* vertex;
    bool accepted;
};

class PlayFromText : public testing::TestWithParam<TextMove> {};

TEST_P(PlayFromText, OnNineteen) {
    const TextMove& m = GetParam();
    GameState game = new_game(19);
    game.play_from_text("b", "q16");  // occupies q16 for the occupied-point case
    const uint64_t hash = game.hash;
    const int movenum = game.movenum;
    EXPECT_EQ(game.play_from_text(m.color, m.vertex), m.accepted) << m.color << " " << m.vertex;
    if (!m.accepted) {
        EXPECT_EQ(game.hash, hash);
        EXPECT_EQ(game.movenum, movenum);
        // The start and the q16 stone make two entries; a refused move must add none.
        EXPECT_EQ(game.game_history.size(), 2u);
    } else {
        EXPECT_EQ(game.movenum, movenum + 1);
    }
}

// Colours need not alternate: black has just played q16, and both b and w are accepted at d4.
// Column letters leave out i, so j is the ninth column, t the nineteenth, and u lies off the
// board. The rows 4294967297 and 4294967296 are 2^32 + 1 and 2^32: cut to 32 bits they would
// become 1 and 0, and the first would pass for a1. The longest row number does not fit 64 bits
// either.
INSTANTIATE_TEST_SUITE_P(GameState, PlayFromText, testing::Values(
    TextMove{"b", "d4", true},
    TextMove{"black", "d4", true},
    TextMove{"w", "d4", true},
    TextMove{"white", "t19", true},
    TextMove{"b", "a1", true},
    TextMove{"b", "j10", true},
    TextMove{"b", "a05", true},
    TextMove{"B", "d4", false},
    TextMove{"Black", "d4", false},
    TextMove{"", "d4", false},
    TextMove{"x", "d4", false},
    TextMove{"b", "i5", false},
    TextMove{"b", "D4", false},
    TextMove{"b", "a0", false},
    TextMove{"b", "a20", false},
    TextMove{"b", "u1", false},
    TextMove{"b", "a", false},
    TextMove{"b", "", false},
    TextMove{"b", "pass", false},
    TextMove{"b", "4d", false},
    TextMove{"b", "-1", false},
    TextMove{"b", "q16", false},
    TextMove{"w", "q16", false},
    TextMove{"b", "a4294967297", false},
    TextMove{"b", "a4294967296", false},
    TextMove{"b", "c99999999999999999999999", false},
    TextMove{"b", "a-1", false}));

TEST(PlayFromText, ReadsTheRowUpToTheFirstNonDigit) {
    GameState game = new_game(19);
    EXPECT_TRUE(game.play_from_text("b", "d4x"));
    EXPECT_EQ(game.last_move, game.vertex_at(3, 3));
    EXPECT_EQ(game.get_color(game.vertex_at(3, 3)), BLACK);
}

TEST(PlayFromText, EveryPointOfEverySizeRoundTrips) {
    for (int size : {2, 9, 19, 20, 21, 25}) {
        GameState game = new_game(size);
        for (int x = 0; x < size; x++) {
            for (int y = 0; y < size; y++) {
                const int v = game.vertex_at(x, y);
                // move_to_text writes capitals, which play_from_text refuses, so the text is
                // lowered before it goes back in.
                const std::string text = lower(game.move_to_text(v));
                // Clears the stone of the previous round; the size stays, so v still names the
                // same point.
                game.restart_game();
                ASSERT_TRUE(game.play_from_text("w", text)) << size << " " << text;
                EXPECT_EQ(game.last_move, v) << text;
                EXPECT_EQ(game.get_color(v), WHITE);
            }
        }
        // First column letter past the edge, with one added from size 8 on to step over i: size 9
        // gives 'a' + 10, which is k. At size 25 the sum runs past z, so that check is skipped.
        const std::string beyond(1, static_cast<char>('a' + size + (size >= 8 ? 1 : 0)));
        if (size < 25) {
            EXPECT_FALSE(game.play_from_text("b", beyond + "1")) << size;
        }
        std::string above = "a";
        above += std::to_string(size + 1);
        EXPECT_FALSE(game.play_from_text("b", above)) << size;
    }
}

TEST(PlayFromText, SuicideAndKoRecaptureArePlayed) {
    GameState game(position_from_diagram<HistoryState>({
        ". . . . .",
        ". X O . .",
        "X O . O .",
        ". X O . .",
        ". . . . .",
    }));
    // C3 takes the lone white stone on B3 and is itself left with B3 as its one liberty, which
    // makes B3 the ko point.
    EXPECT_TRUE(game.play_from_text("b", "c3"));
    EXPECT_EQ(game.ko_square, point(game, "B3"));
    EXPECT_TRUE(game.play_from_text("w", "b3")) << "the controller's moves are not tested for ko";
    EXPECT_EQ(game.get_color(point(game, "C3")), EMPTY);
    EXPECT_EQ(game.prisoners, (std::array<int, 2>{1, 1}));

    GameState eye(position_from_diagram<HistoryState>({
        ". . .",
        "O . .",
        ". O .",
    }));
    // A1 is hemmed in by white on A2 and B1, so the black stone comes straight off again, yet the
    // move counts and movenum goes to 1.
    EXPECT_TRUE(eye.play_from_text("b", "a1"));
    EXPECT_EQ(eye.get_color(point(eye, "A1")), EMPTY);
    EXPECT_EQ(eye.movenum, 1);
    EXPECT_EQ(eye.hash, eye.compute_hash());
}

// ---- Undo and redo ----

TEST(GameStateHistory, UndoAndRedoRestoreWholePositions) {
    GameState game(position_from_diagram<HistoryState>({
        ". . . . .",
        ". X O . .",
        "X O . O .",
        ". X O . .",
        ". . . . .",
    }));
    const GameState start = game;
    ASSERT_TRUE(game.play_from_text("b", "c3"));
    const GameState after_capture = game;
    game.play_pass();
    EXPECT_EQ(game.last_move, PASS);
    EXPECT_EQ(game.game_history.size(), 3u);

    EXPECT_TRUE(game.step_back());
    EXPECT_TRUE(game.step_back());
    EXPECT_FALSE(game.step_back());
    EXPECT_EQ(game.movenum, 0);
    EXPECT_EQ(game.square, start.square);
    EXPECT_EQ(game.hash, start.hash);
    EXPECT_EQ(game.prisoners, start.prisoners);
    EXPECT_EQ(game.hash_history, start.hash_history);
    EXPECT_EQ(game.game_history.size(), 3u) << "undo keeps the game history";

    EXPECT_TRUE(game.step_forward());
    EXPECT_EQ(game.square, after_capture.square);
    EXPECT_EQ(game.ko_square, after_capture.ko_square);
    // hash_history belongs to the restored position: it shrinks and grows with undo and redo,
    // unlike game_history.
    EXPECT_EQ(game.hash_history, after_capture.hash_history);
    EXPECT_EQ(game.prisoners[BLACK], 1);
    EXPECT_TRUE(game.step_forward());
    EXPECT_FALSE(game.step_forward());
    EXPECT_EQ(game.passes, 1);

    game.rewind_to_start();
    EXPECT_EQ(game.movenum, 0);
    EXPECT_EQ(game.hash, start.hash);
    EXPECT_TRUE(board_invariants_hold(game));
}

TEST(GameStateHistory, NewMoveAfterUndoDropsTheUndonePositions) {
    GameState game = new_game(9);
    game.play_move(game.vertex_at(4, 4));
    game.play_move(game.vertex_at(2, 2));
    game.play_move(game.vertex_at(6, 6));
    ASSERT_TRUE(game.step_back());
    ASSERT_TRUE(game.step_back());
    // Two steps back from move 3 leave movenum at 1 with four entries stored. Playing here cuts
    // the two undone entries and appends one, so three remain and nothing is left to step forward
    // to.
    game.play_move(game.vertex_at(3, 3));
    EXPECT_EQ(game.game_history.size(), 3u);
    EXPECT_EQ(game.movenum, 2);
    EXPECT_FALSE(game.step_forward());
    EXPECT_EQ(game.get_color(game.vertex_at(2, 2)), EMPTY);
    EXPECT_EQ(game.game_history[2].hash, game.hash);
    EXPECT_EQ(game.hash_history.size(), 3u);
}

TEST(GameStateHistory, ResignationIsTheLastMove) {
    GameState game = new_game(9);
    game.play_move(game.vertex_at(4, 4));
    game.play_move(WHITE, RESIGN);
    EXPECT_EQ(game.last_move, RESIGN);
    EXPECT_FALSE(game.last_was_capture);
    // A resignation is counted like a pass and gets its own history entry.
    EXPECT_EQ(game.passes, 1);
    EXPECT_EQ(game.game_history.back().last_move, RESIGN);
}

// ---- Construction, clock, display ----

TEST(GameStateSetUp, FromAPositionStartsItsOwnHistory) {
    HistoryState position;
    position.new_game(13, 0.5f);
    position.play_move(position.vertex_at(3, 3));
    position.play_move(position.vertex_at(9, 9));
    GameState game(position);
    // The two moves already in the position cannot be undone: it becomes move 0 of a new history,
    // with its stones and komi kept.
    EXPECT_EQ(game.movenum, 0);
    ASSERT_EQ(game.game_history.size(), 1u);
    EXPECT_EQ(game.game_history[0].movenum, 0);
    EXPECT_EQ(game.square, position.square);
    EXPECT_EQ(game.get_komi(), 0.5f);
    EXPECT_FALSE(game.step_back());
    EXPECT_EQ(game.clock.main_time, 180000);
    EXPECT_EQ(game.clock.byo_stones, 25);
}

TEST(GameStateSetUp, NewGameSetsTheClockForTheBoardAndTimeControlReplacesIt) {
    GameState game;
    EXPECT_EQ(game.clock.moves_expected, 72);
    game.new_game(9, 7.5f);
    EXPECT_EQ(game.clock.moves_expected, 16);
    game.set_time_control(6000, 3000, 0, 5);
    EXPECT_EQ(game.clock.main_time, 6000);
    EXPECT_EQ(game.clock.byo_periods, 5);
    // moves_expected follows the board size, so a new time control leaves the 16 of the 9x9 board
    // in place.
    EXPECT_EQ(game.clock.moves_expected, 16);
    game.set_time_left(WHITE, 2000, 0);
    EXPECT_EQ(game.clock.remaining[WHITE], 2000);
    // Restarting refills the clocks from the time control in force, 6000, dropping the 2000 set by
    // set_time_left.
    game.restart_game();
    EXPECT_EQ(game.clock.remaining[WHITE], 6000);
    EXPECT_EQ(game.game_history.size(), 1u);
}

TEST(GameStateSetUp, DisplayShowsThePositionThenTheClocks) {
    GameState game = new_game(19);
    const std::string position = captured_log([&] { game.print_state(); });
    const std::string clocks = captured_log([&] { game.clock.print(); });
    const std::string text = captured_log([&] { game.display_state(); });
    EXPECT_EQ(text, position + clocks);
    // The value is the hash of the empty 19x19 board with black to move, in capital hexadecimal.
    EXPECT_NE(text.find("Hash: D3D4AF73792A4C5C"), std::string::npos);
}

TEST(GameStateSetUp, MoveAssignmentTakesTheHistory) {
    GameState game = new_game(9);
    game.play_move(game.vertex_at(4, 4));
    GameState other;
    other = std::move(game);
    EXPECT_EQ(other.game_history.size(), 2u);
    EXPECT_EQ(other.get_color(other.vertex_at(4, 4)), BLACK);
    EXPECT_TRUE(other.step_back());
}
