// The GTP tool commands: what they answer and that they leave the game as it was.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
