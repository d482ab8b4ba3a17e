// Tests of the playout benchmark: what one task plays and what the report says.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>

#include "board/GameState.h"
#include "playout/Playout.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

// On 2x2 without komi the margin is one stone: every game is decided by its first move.
GameState tiny_game() {
    GameState game;
    game.new_game(2, 0.0f);
    return game;
}

TEST(PlayoutBenchmark, TheFirstGameOfATaskGoesOnFromTheGamePosition) {
    ensure_playout_settings();
    GameState game = tiny_game();
    game.play_move(BLACK, game.vertex_at(0, 0));
    const GameState before = game;

    std::atomic<float> lengths{0.0f};
    std::atomic<float> scores{0.0f};
    // The first game plays white's move after move 1; the next two start from the empty board.
    Playout::benchmark_task(3, game, lengths, scores);
    EXPECT_EQ(lengths.load(), 2.0f + 1.0f + 1.0f);
    EXPECT_GE(scores.load(), -3.0f);
    EXPECT_LE(scores.load(), 3.0f);

    // The game itself is played on copies only.
    EXPECT_EQ(game.movenum, before.movenum);
    EXPECT_EQ(game.square, before.square);
    EXPECT_EQ(game.game_history.size(), before.game_history.size());
}

TEST(PlayoutBenchmark, ReportsGamesPerSecondAndTheAverages) {
    ensure_playout_settings();
    const GameState game = tiny_game();
    const std::string report = captured_log([&] { Playout::do_playout_benchmark(game); });
    const std::regex format(
        "200000 games in +[0-9]+\\.[0-9]{2} seconds -> [0-9]+ g/s \\([0-9]+ g/s per thread\\)\n"
        "Avg Len: +1\\.00 Score: -?[0-9]+\\.[0-9]{6}\n");
    EXPECT_TRUE(std::regex_match(report, format)) << report;
}

}  // namespace
