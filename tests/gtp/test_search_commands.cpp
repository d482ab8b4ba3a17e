#include <gtest/gtest.h>

#include <string>

#include "board/GameState.h"
#include "gtp/GtpCommands.h"
#include "gtp/GtpDriver.h"
#include "search/TranspositionTable.h"
#include "tests/search/UCTTreeFixtures.h"

namespace {

class SearchCommands : public UCTTreeTest {
protected:
    void SetUp() override {
        // The base set-up comes first so that the values below are the ones in force; TearDown
        // undoes things in the opposite order.
        UCTTreeTest::SetUp();
        saved_ponder = Settings::ponder;
        saved_komi_adjust = Settings::komi_adjust;
        Settings::ponder = false;
        Settings::max_playouts = 100;
    }
    void TearDown() override {
        Settings::ponder = saved_ponder;
        Settings::komi_adjust = saved_komi_adjust;
        UCTTreeTest::TearDown();
    }

    // The answer that the handler wrote to standard output.
    template <typename Handler>
    std::string answer_of(Handler handler, GameState& game, const std::string& command) {
        testing::internal::CaptureStdout();
        // The id -1 stands for a command without a number, so replies begin with "= " and no
        // digits.
        handler(game, -1, command);
        return testing::internal::GetCapturedStdout();
    }

private:
    bool saved_ponder = false;
    bool saved_komi_adjust = false;
};

TEST_F(SearchCommands, GenmovePlaysTheMoveItAnswers) {
    GameState game;
    game.new_game(9, 7.5f);
    const std::string answer = answer_of(gtp_genmove, game, "genmove b");
    EXPECT_EQ(game.get_movenum(), 1);
    EXPECT_EQ(game.get_to_move(), WHITE);
    // The expected reply is built from the move on the board, so any move passes as long as the
    // reply and the game agree.
    EXPECT_EQ(answer, "= " + game.move_to_text(game.get_last_move()) + "\n\n");
    // The board was empty and nothing can be captured, so the count is one stone, or none after a
    // pass.
    EXPECT_EQ(game.total_stones[BLACK] + game.total_stones[WHITE],
              game.get_last_move() == PASS ? 0 : 1);
}

// A written record names the engine as the colour it generated moves for in this game, and
// as black before it generated any.
TEST_F(SearchCommands, RecordNamesTheEngineAsTheColourItPlayed) {
    const std::string engine = "[Vantok " + std::string(PROGRAM_VERSION) + "]";
    // The engine's name is matched together with the tag after it, so the colour of both players
    // is checked at once.
    const std::string as_black = "PB" + engine + "PW[Human]";
    const std::string as_white = "PW" + engine + "PB[Human]";
    GameState game;
    game.new_game(9, 7.5f);
    EXPECT_NE(answer_of(gtp_printsgf, game, "printsgf").find(as_black), std::string::npos);
    answer_of(gtp_play, game, "play b e5");
    answer_of(gtp_genmove, game, "genmove w");
    answer_of(gtp_play, game, "play b c3");
    answer_of(gtp_kgs_genmove_cleanup, game, "kgs-genmove_cleanup w");
    EXPECT_NE(answer_of(gtp_printsgf, game, "printsgf").find(as_white), std::string::npos);
    // A new game has no engine moves yet.
    answer_of(gtp_clear_board, game, "clear_board");
    EXPECT_NE(answer_of(gtp_printsgf, game, "printsgf").find(as_black), std::string::npos);
    answer_of(gtp_genmove, game, "genmove b");
    EXPECT_NE(answer_of(gtp_printsgf, game, "printsgf").find(as_black), std::string::npos);
}

TEST_F(SearchCommands, AnUnknownColourChangesNothing) {
    GameState game;
    game.new_game(9, 7.5f);
    const uint64_t hash = game.get_hash();
    EXPECT_EQ(answer_of(gtp_genmove, game, "genmove x"), "? syntax error\n\n");
    EXPECT_EQ(answer_of(gtp_kgs_genmove_cleanup, game, "kgs-genmove_cleanup"),
              "? syntax not understood\n\n");
    EXPECT_EQ(game.get_movenum(), 0);
    EXPECT_EQ(game.get_hash(), hash);
    EXPECT_EQ(game.get_komi(), 7.5f);
}

TEST_F(SearchCommands, KomiMovesAgainstTheEngineForTheSearchOnly) {
    // The table keeps the komi of the last search's stores: that is the komi searched with.
    Settings::komi_adjust = true;
    struct Case {
        const char* command;
        float searched_komi;
    };
    // From a komi of 6.5 the search sees one point less for White, 5.5, and one point more for
    // Black, 7.5. Either way the engine's side is the worse off, while the game itself must still
    // say 6.5 afterwards.
    for (const Case& c : {Case{"genmove w", 5.5f}, Case{"genmove b", 7.5f}}) {
        SCOPED_TRACE(c.command);
        GameState game;
        game.new_game(9, 6.5f);
        answer_of(gtp_genmove, game, c.command);
        EXPECT_EQ(TranspositionTable::get_instance().get_komi(), c.searched_komi);
        EXPECT_EQ(game.get_komi(), 6.5f);
    }
}

TEST_F(SearchCommands, CleanupPlaysOnAfterTwoPasses) {
    GameState game;
    game.new_game(9, 7.5f);
    game.play_move(BLACK, PASS);
    game.play_move(WHITE, PASS);
    const std::string answer = answer_of(gtp_kgs_genmove_cleanup, game, "kgs-genmove_cleanup b");
    EXPECT_NE(answer, "= pass\n\n");
    // The last move was a pass before the command, so this also shows that a new move reached the
    // game.
    EXPECT_NE(game.get_last_move(), PASS);
}

TEST_F(SearchCommands, TimeLeftReachesTheColoursClock) {
    GameState game;
    game.new_game(9, 7.5f);
    EXPECT_EQ(answer_of(gtp_time_left, game, "time_left b 60 0"), "= \n\n");
    EXPECT_EQ(game.clock.remaining[BLACK], 6000);
    // The answer ends with one empty line like every other, or a client falls a line behind.
    EXPECT_EQ(answer_of(gtp_time_left, game, "time_left x 60 0"),
              "? Color in time adjust not understood.\n\n");
    // Numbers are whole words: nothing reaches the clock from a word that is only partly one,
    // nor from a count of stones below zero.
    for (const char* line : {"time_left b 30 0x", "time_left b 30.5 0", "time_left b 30x 0",
                             "time_left b 30", "time_left b", "time_left b 30 -1"}) {
        EXPECT_EQ(answer_of(gtp_time_left, game, line), "? syntax not understood\n\n") << line;
        EXPECT_EQ(game.clock.remaining[BLACK], 6000) << line;
        EXPECT_FALSE(game.clock.in_byo[BLACK]) << line;
    }
}

}  // namespace
