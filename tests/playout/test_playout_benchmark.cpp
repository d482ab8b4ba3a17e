// Tests of the playout benchmark: what one task plays and what the report says.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstdio>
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

    // Read back the numbers and print them again: the text must come out the same.
    double seconds = 0.0;
    int rate = 0;
    int per_thread = 0;
    double length = 0.0;
    double score = 0.0;
    ASSERT_EQ(std::sscanf(report.c_str(), "200000 games in %lf seconds -> %d g/s (%d g/s per thread)\nAvg Len: %lf Score: %lf",
                          &seconds, &rate, &per_thread, &length, &score),
              5)
        << report;
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "200000 games in %5.2f seconds -> %d g/s (%d g/s per thread)\nAvg Len: %5.2f Score: %f\n", seconds,
                  rate, per_thread, length, score);
    EXPECT_EQ(report, expected);
    EXPECT_EQ(length, 1.0);  // one move a game
    EXPECT_GT(seconds, 0.0);
    EXPECT_NEAR(per_thread, rate / std::max(Settings::threads, 1), 1);
}

}  // namespace
