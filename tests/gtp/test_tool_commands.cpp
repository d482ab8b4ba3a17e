// The GTP tool commands: what they answer and that they leave the game as it was.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/GameState.h"
#include "gtp/GtpDriver.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

TEST(BenchCommand, ReportsOnTheDiagnosticOutputAndAnswersNothing) {
    ensure_playout_settings();
    GameState game;
    game.new_game(2, 0.0f);  // every game is decided at its first move: a quick benchmark
    const GameState before = game;
    for (const std::string line : {"bench", "3 bench", "bench with words"}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GtpDriver::run_command(game, line);
        const std::string answer = testing::internal::GetCapturedStdout();
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, "") << line;
        EXPECT_NE(report.find("200000 games in"), std::string::npos) << line;
        EXPECT_NE(report.find("Avg Len:"), std::string::npos) << line;
    }
    EXPECT_EQ(game.movenum, before.movenum);
    EXPECT_EQ(game.square, before.square);

    // The next command's answer is the first one written.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GtpDriver::run_command(game, "bench");
    GtpDriver::run_command(game, "name");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "= Vantok\n\n");
}

// Runs the lines and returns what they answered and what they logged.
std::pair<std::string, std::string> run_lines(GameState& game, const std::vector<std::string>& lines) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const std::string& line : lines) {
        GtpDriver::run_command(game, line);
    }
    std::string report = testing::internal::GetCapturedStderr();
    return {testing::internal::GetCapturedStdout(), report};
}

TEST(PnCommand, AnswersAtOnceOnAnEmptyBoard) {
    GameState game;
    game.new_game(19, 7.5f);
    const auto [answer, report] = run_lines(game, {"pn", "7 pn", "pn with words"});
    EXPECT_EQ(answer, "= \n\n=7 \n\n= \n\n");
    EXPECT_EQ(report, "");
}

TEST(PnCommand, AnswersAfterTheScanAndLeavesTheGameAsItWas) {
    GameState game;
    game.new_game(9, 7.5f);
    // The black pair B1 C1 has one liberty, B2, and white is to move; the white stones are single.
    run_lines(game, {"play w a1", "play w c2", "play w d1", "play b b1", "play b c1"});
    const GameState before = game;
    const auto [answer, report] = run_lines(game, {"pn", "name"});
    EXPECT_EQ(answer, "= \n\n= Vantok\n\n");
    const std::string pair = game.vertex_to_text(game.get_string_id(game.vertex_at(1, 0)));
    EXPECT_EQ(report, "Scanning group " + pair + "\nP: 10000000 D: 0 Iter: 1 PV: B2 \nMarking " + pair + " as seen\n");
    EXPECT_EQ(game.square, before.square);
    EXPECT_EQ(game.movenum, before.movenum);
    EXPECT_EQ(game.get_to_move(), before.get_to_move());
    EXPECT_EQ(game.ko_hash_history, before.ko_hash_history);
}

TEST(PnCommand, IsNeitherListedNorKnown) {
    GameState game;
    game.new_game(9, 7.5f);
    const auto [answer, report] = run_lines(game, {"known_command pn"});
    EXPECT_EQ(answer, "= false\n\n");
}

}  // namespace
