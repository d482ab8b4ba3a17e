// A scan cut short by a failed allocation anywhere in it, nested searches included, leaves no
// tree behind, and GTP pn reports it without touching the game.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "board/GameState.h"
#include "gtp/GtpDriver.h"
#include "gtp/Settings.h"
#include "tactics/CaptureProver.h"
#include "tests/tactics/AllocationFailure.h"
#include "tests/tactics/ProverFixtures.h"

namespace {

// Black's pair C3 C4 in atari among white stones: the white pairs are unsettled, so their
// searches grow past the size at which nested searches start.
const Diagram UNSETTLED = {
    ". . . . . . . . .",
    ". . . . . . . . .",
    ". . . . . . . . .",
    ". . . . . . . . .",
    ". . O . . . . . .",
    ". O X O . . . . .",
    ". O X O . . . . .",
    ". . . . . . . . .",
    ". . . . . . . . .",
};

class QuietLog : public testing::Test {
protected:
    void SetUp() override { Settings::quiet = true; }
    void TearDown() override {
        AllocationFailure::disarm();
        Settings::quiet = false;
    }
};

using ProverFailure = QuietLog;

TEST_F(ProverFailure, EveryBlockIsGivenBackWhereverTheScanIsCutShort) {
    const HistoryState state = position_from_diagram(UNSETTLED, BLACK);
    // Early in the first search, once its tree is large, and deep in the nested searches that
    // dominate the later iterations.
    for (long failing : {0L, 10L, 500L, 5000L, 40000L, 150000L}) {
        const long before = AllocationFailure::live_blocks();
        bool cut_short = false;
        {
            CaptureProver prover(state);
            AllocationFailure::fail_at(failing);
            try {
                prover.scan_board();
            } catch (const std::bad_alloc&) {
                cut_short = true;
            }
            AllocationFailure::disarm();
        }
        EXPECT_TRUE(cut_short) << failing;
        EXPECT_EQ(AllocationFailure::live_blocks(), before) << failing;
    }
}

TEST_F(ProverFailure, PnAnswersAFailureAndKeepsTheGame) {
    GameState game;
    game.new_game(9, 7.5f);
    for (const char* move : {"play b c3", "play b c4", "play w d3", "play w d4", "play w b3", "play w b4",
                             "play w c5"}) {
        testing::internal::CaptureStdout();
        GtpDriver::run_command(game, move);
        testing::internal::GetCapturedStdout();
    }
    const GameState before = game;
    testing::internal::CaptureStdout();
    AllocationFailure::fail_at(20000);
    GtpDriver::run_command(game, "5 pn");
    AllocationFailure::disarm();
    GtpDriver::run_command(game, "name");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?5 scan cut short: std::bad_alloc\n\n= Vantok\n\n");
    EXPECT_EQ(game.square, before.square);
    EXPECT_EQ(game.movenum, before.movenum);
    EXPECT_EQ(game.hash_history, before.hash_history);
}

}  // namespace
