/*
 * Checks the game clock's arithmetic in centiseconds: what a move may spend, how time used is
 * charged to a side, and how a reported time overrides the count. A table drives most budget
 * checks, each row building a clock, optionally reporting black's time and asking for one budget;
 * other tests charge, report or reset and then read the clock's per-side arrays.
 * Settings::lag_buffer is global and enters the budgets, so a fixture fixes it for them. Stamp
 * differences, conversions and the printed text are checked separately.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "board/BoardConstants.h"
#include "board/GameClock.h"
#include "gtp/Settings.h"

namespace {

constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();

// Every clock test runs with a known lag buffer and leaves the setting as it found it.
class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_lag = Settings::lag_buffer;
        Settings::lag_buffer = 100;
    }
    void TearDown() override { Settings::lag_buffer = saved_lag; }

private:
    int saved_lag = 0;
};

// One row of the budget table. Times are in centiseconds; byo_time is a whole Canadian block when
// byo_stones is nonzero and a single Japanese period when byo_periods is.
struct BudgetCase {
    const char* name;
    int board_size;
    std::int32_t main_time, byo_time, byo_stones, byo_periods;
    std::optional<std::pair<std::int32_t, std::int32_t>> report;  // black's time_left, if any
    int lag_buffer;
    std::int32_t expected;
};

// Absolute time on 19x19 gives (180000 - 100) / 72 = 2498. Canadian main time adds the per-stone
// allowance, 30000 / 25 - 100 = 1100, to a share of the rest, 61100 / 72 = 848; a lag of 1500
// floors the first part at 0. Japanese main time adds one period less lag, 2900, to 71900 / 72 =
// 998, with four of the five periods in the share. Byo-yomi time without stones or periods is
// budgeted as 180000 of absolute time, even when main time is 60000.
const BudgetCase BUDGET_CASES[] = {
    {"absolute 30 minutes on 19x19", 19, 180000, 0, 25, 0, std::nullopt, 100, 2498},
    {"absolute 30 minutes on 13x13", 13, 180000, 0, 25, 0, std::nullopt, 100, (180000 - 100) / 33},
    {"absolute 30 minutes on 9x9", 9, 180000, 0, 25, 0, std::nullopt, 100, (180000 - 100) / 16},
    {"absolute on 2x2 expects one move", 2, 180000, 0, 25, 0, std::nullopt, 100, 179900},
    {"absolute time used up", 19, 180000, 0, 0, 0, std::pair{-1000, 0}, 100, 0},
    {"canadian in byo-yomi, 10 stones left", 19, 60000, 30000, 25, 0, std::pair{12000, 10}, 100,
     1190},
    {"canadian in byo-yomi, no stones reported", 19, 0, 30000, 25, 0, std::pair{5000, 0}, 100,
     4900},
    {"canadian in main time", 19, 60000, 30000, 25, 0, std::nullopt, 100,
     (30000 / 25 - 100) + (60000 + 1200 - 100) / 72},
    {"canadian in main time, lag above the per-stone time", 19, 60000, 30000, 25, 0, std::nullopt,
     1500, 0 + (60000 + 1200 - 1500) / 72},
    {"japanese 30 seconds in byo-yomi", 19, 0, 3000, 0, 5, std::nullopt, 100, 2900},
    {"japanese in byo-yomi, lag above the period", 19, 0, 3000, 0, 5, std::nullopt, 4000, 0},
    {"japanese in main time", 19, 60000, 3000, 0, 5, std::nullopt, 100,
     2900 + (60000 - 100 + 3000 * 4) / 72},
    // No time limit: the first budget of the clock a game has before any time is set.
    {"byo-yomi time without stones or periods", 19, 60000, 3000, 0, 0, std::nullopt, 100,
     2498},
    {"no time limit on 9x9", 9, 0, 100, 0, 0, std::nullopt, 100, (180000 - 100) / 16},
    {"no time limit after a time report", 19, 0, 100, 0, 0, std::pair{0, 0}, 500,
     (180000 - 500) / 72},
    // Values at the edge of int32 saturate instead of wrapping into a tiny or negative budget.
    {"huge main time with negative lag", 2, I32_MAX, 0, 0, 0, std::nullopt, -100, I32_MAX},
    {"huge japanese period count", 19, 60000, 3000, 0, I32_MAX, std::nullopt, 100, I32_MAX},
    {"huge canadian time", 2, I32_MAX, I32_MAX, 1, 0, std::nullopt, 100, I32_MAX},
};

class BudgetTest : public GameClockTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(BudgetTest, GivesTheExpectedBudget) {
    const auto& c = GetParam();
    Settings::lag_buffer = c.lag_buffer;
    GameClock clock(c.board_size, c.main_time, c.byo_time, c.byo_stones, c.byo_periods);
    if (c.report) {
        clock.set_remaining(BLACK, c.report->first, c.report->second);
    }
    EXPECT_EQ(clock.move_budget(BLACK), c.expected);
}

INSTANTIATE_TEST_SUITE_P(GameClock, BudgetTest, ::testing::ValuesIn(BUDGET_CASES),
                         [](const auto& case_info) {
                             std::string name;
                             for (const char* p = case_info.param.name; *p != '\0'; p++) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // and the names must stay distinct after the replacement. The
                                 // cast keeps isalnum defined for negative chars.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// The expected count is a fifth of the board's points, rounded down but at least 1: 361 / 5 gives
// 72, 169 / 5 gives 33, and 4 / 5 would give 0 on 2x2.
TEST_F(GameClockTest, MovesExpectedFollowsTheBoardSize) {
    GameClock clock(19, 180000, 0, 25, 0);
    EXPECT_EQ(clock.moves_expected, 72);
    clock.set_board_size(13);
    EXPECT_EQ(clock.moves_expected, 33);
    clock.set_board_size(9);
    EXPECT_EQ(clock.moves_expected, 16);
    clock.set_board_size(3);
    EXPECT_EQ(clock.moves_expected, 1);
    clock.set_board_size(2);
    EXPECT_EQ(clock.moves_expected, 1);
}

TEST_F(GameClockTest, ResetStartsBothSidesInTheRightStage) {
    GameClock with_main(19, 60000, 3000, 0, 5);
    GameClock without_main(19, 0, 3000, 0, 5);
    for (int side : {BLACK, WHITE}) {
        EXPECT_FALSE(with_main.in_byo[side]);
        EXPECT_EQ(with_main.remaining[side], 60000);
        EXPECT_TRUE(without_main.in_byo[side]);
        EXPECT_EQ(without_main.remaining[side], 3000);
        EXPECT_EQ(without_main.periods_left[side], 5);
    }
    with_main.charge(BLACK, 70000);
    with_main.charge(WHITE, 1000);
    with_main.reset();
    for (int side : {BLACK, WHITE}) {
        EXPECT_FALSE(with_main.in_byo[side]);
        EXPECT_EQ(with_main.remaining[side], 60000);
        EXPECT_EQ(with_main.periods_left[side], 5);
    }
}

TEST_F(GameClockTest, MainTimeIsChargedUntilItRunsOut) {
    GameClock clock(19, 10000, 30000, 3, 0);
    clock.charge(BLACK, 4000);
    EXPECT_FALSE(clock.in_byo[BLACK]);
    EXPECT_EQ(clock.remaining[BLACK], 6000);
    EXPECT_EQ(clock.remaining[WHITE], 10000);
    // Using exactly what is left ends the main time; the overrun is not carried over.
    clock.charge(BLACK, 6000);
    EXPECT_TRUE(clock.in_byo[BLACK]);
    EXPECT_EQ(clock.remaining[BLACK], 30000);
    EXPECT_EQ(clock.stones_left[BLACK], 3);
}

TEST_F(GameClockTest, OverrunningMainTimeGivesAFreshPeriod) {
    GameClock clock(19, 1000, 3000, 0, 5);
    // The 1500 beyond the main time is forgiven: the period starts at the full 3000, and all five
    // remain.
    clock.charge(WHITE, 2500);
    EXPECT_TRUE(clock.in_byo[WHITE]);
    EXPECT_EQ(clock.remaining[WHITE], 3000);
    EXPECT_EQ(clock.periods_left[WHITE], 5);
    EXPECT_FALSE(clock.in_byo[BLACK]);
}

TEST_F(GameClockTest, CanadianBlockRestartsAfterItsLastStone) {
    GameClock clock(19, 0, 30000, 3, 0);
    clock.charge(BLACK, 1000);
    EXPECT_EQ(clock.stones_left[BLACK], 2);
    EXPECT_EQ(clock.remaining[BLACK], 29000);
    EXPECT_EQ(clock.move_budget(BLACK), (29000 - 100) / 2);
    clock.charge(BLACK, 1000);
    EXPECT_EQ(clock.stones_left[BLACK], 1);
    EXPECT_EQ(clock.remaining[BLACK], 28000);
    // The block's third stone: the count would reach 0, so stones and time are both refilled, and
    // the 27000 left is not carried over.
    clock.charge(BLACK, 1000);
    EXPECT_EQ(clock.stones_left[BLACK], 3);
    EXPECT_EQ(clock.remaining[BLACK], 30000);
}

TEST_F(GameClockTest, CanadianBlockOverrunIsNotALoss) {
    GameClock clock(19, 0, 30000, 3, 0);
    // The time goes below zero and one stone is counted as usual; the block is not restarted, and
    // the budget is floored at 0.
    clock.charge(BLACK, 40000);
    EXPECT_EQ(clock.remaining[BLACK], -10000);
    EXPECT_EQ(clock.stones_left[BLACK], 2);
    EXPECT_EQ(clock.move_budget(BLACK), 0);
}

TEST_F(GameClockTest, JapanesePeriodIsLostOnlyByOverrunning) {
    GameClock clock(19, 0, 3000, 0, 3);
    // Spending exactly the period costs nothing and the next move has it whole again; 3001 is the
    // first charge that loses one.
    clock.charge(BLACK, 3000);
    EXPECT_EQ(clock.periods_left[BLACK], 3);
    EXPECT_EQ(clock.remaining[BLACK], 3000);
    clock.charge(BLACK, 3001);
    EXPECT_EQ(clock.periods_left[BLACK], 2);
    EXPECT_EQ(clock.remaining[BLACK], 3000);
    // One period at most per move, however long the move took.
    clock.charge(BLACK, 100000);
    EXPECT_EQ(clock.periods_left[BLACK], 1);
    EXPECT_EQ(clock.move_budget(BLACK), 2900);
    // Running out of periods is not a loss; the clock keeps counting.
    clock.charge(BLACK, 5000);
    // The count passes 0 and reaches -1, so code using periods_left must not take it for an index
    // or an unsigned number. The budget still comes from the period's length.
    clock.charge(BLACK, 5000);
    EXPECT_EQ(clock.periods_left[BLACK], -1);
    EXPECT_EQ(clock.move_budget(BLACK), 2900);
}

TEST_F(GameClockTest, ChargingSaturatesInsteadOfWrapping) {
    // Byo-yomi without stones or periods only counts down.
    GameClock clock(19, 0, 3000, 0, 0);
    clock.set_remaining(BLACK, I32_MIN + 10, 0);
    // I32_MIN + 10 less 100 lies 90 below the smallest int32; a wrapped result would look like a
    // huge amount of time left.
    clock.charge(BLACK, 100);
    EXPECT_EQ(clock.remaining[BLACK], I32_MIN);
}

TEST_F(GameClockTest, StartWithoutStopChargesNothing) {
    GameClock clock(19, 180000, 0, 25, 0);
    clock.start(BLACK);
    clock.start(BLACK);
    EXPECT_EQ(clock.remaining[BLACK], 180000);
}

TEST_F(GameClockTest, ZeroReportEntersByoYomiWithFullAllowance) {
    GameClock canadian(19, 60000, 30000, 25, 0);
    // A report of zero time and zero count means the main time is gone, so white gets a whole new
    // block instead of a clock at 0.
    canadian.set_remaining(WHITE, 0, 0);
    EXPECT_TRUE(canadian.in_byo[WHITE]);
    EXPECT_EQ(canadian.remaining[WHITE], 30000);
    EXPECT_EQ(canadian.stones_left[WHITE], 25);

    GameClock japanese(19, 60000, 3000, 0, 5);
    japanese.charge(WHITE, 70000);
    japanese.charge(WHITE, 9000);
    ASSERT_EQ(japanese.periods_left[WHITE], 4);
    japanese.set_remaining(WHITE, 0, 0);
    EXPECT_TRUE(japanese.in_byo[WHITE]);
    EXPECT_EQ(japanese.remaining[WHITE], 3000);
    EXPECT_EQ(japanese.periods_left[WHITE], 5);
}

TEST_F(GameClockTest, ReportInMainTimeOnlySetsTheTime) {
    GameClock clock(19, 60000, 30000, 25, 0);
    // A count of 0 with time left keeps the side in main time; with a count above 0, as in the
    // next test, the same call moves it into byo-yomi.
    clock.set_remaining(BLACK, 45000, 0);
    EXPECT_FALSE(clock.in_byo[BLACK]);
    EXPECT_EQ(clock.remaining[BLACK], 45000);
    EXPECT_EQ(clock.stones_left[BLACK], 25);
}

TEST_F(GameClockTest, ReportWithStonesEntersByoYomi) {
    GameClock canadian(19, 60000, 30000, 25, 0);
    canadian.set_remaining(BLACK, 12000, 7);
    EXPECT_TRUE(canadian.in_byo[BLACK]);
    EXPECT_EQ(canadian.remaining[BLACK], 12000);
    EXPECT_EQ(canadian.stones_left[BLACK], 7);

    // For Japanese byo-yomi the count is the periods left.
    GameClock japanese(19, 60000, 3000, 0, 5);
    japanese.set_remaining(BLACK, 2500, 2);
    EXPECT_TRUE(japanese.in_byo[BLACK]);
    EXPECT_EQ(japanese.periods_left[BLACK], 2);
    EXPECT_EQ(japanese.stones_left[BLACK], 0);
    // The period reported part spent is what this move may use, not the whole period.
    EXPECT_EQ(japanese.move_budget(BLACK), 2400);
    japanese.set_remaining(BLACK, 3000, 1);
    EXPECT_EQ(japanese.move_budget(BLACK), 2900);
    // More than a whole period is reported, yet the budget is capped at the period: 3000 - 100,
    // not 9000 - 100.
    japanese.set_remaining(BLACK, 9000, 1);
    EXPECT_EQ(japanese.move_budget(BLACK), 2900);
}

TEST(ClockStamp, RoundsToTheNearestCentisecond) {
    // Stamps are in milliseconds: 1234 apart is 123.4 centiseconds and rounds down, 1235 is 123.5
    // and rounds up.
    EXPECT_EQ(ClockStamp::centis_between(ClockStamp(1000), ClockStamp(2234)), 123);
    EXPECT_EQ(ClockStamp::centis_between(ClockStamp(1000), ClockStamp(2235)), 124);
    EXPECT_EQ(ClockStamp::centis_between(ClockStamp(1000), ClockStamp(1000)), 0);
}

TEST(ClockStamp, SurvivesAWrappedCounter) {
    // 256 steps reach zero from 0xFFFFFF00 and 0x3D2 is 978 more, so the stamps are 1234 apart
    // across the wrap.
    EXPECT_EQ(ClockStamp::centis_between(ClockStamp(0xFFFFFF00u), ClockStamp(0x3D2u)), 123);
}

TEST(ClockStamp, IsNeverNegative) {
    // The second stamp lies behind the first. The last two values sit on either side of the int32
    // sign bit, where negating a difference can overflow.
    for (std::uint32_t back : {1u, 5u, 14u, 15u, 1234u, 0x7FFFFFFFu, 0x80000000u}) {
        EXPECT_GE(ClockStamp::centis_between(ClockStamp(back), ClockStamp(0)), 0) << back;
    }
    // Fifteen back counts as 1; the plain unsigned difference would give about 429 million.
    EXPECT_EQ(ClockStamp::centis_between(ClockStamp(15), ClockStamp(0)), 1);
}

TEST(ClockConversion, SecondsThatFitBecomeCentiseconds) {
    EXPECT_EQ(GameClock::centis_from_seconds(300), 30000);
    EXPECT_EQ(GameClock::centis_from_seconds(0), 0);
    EXPECT_EQ(GameClock::centis_from_seconds(-30), -3000);
    // The largest whole second that fits: one more gives 2147483700, which is 53 above the int32
    // maximum.
    EXPECT_EQ(GameClock::centis_from_seconds(21474836), 2147483600);
    EXPECT_EQ(GameClock::centis_from_seconds(-21474836), -2147483600);
}

TEST(ClockConversion, SecondsThatWouldWrapAreRefused) {
    EXPECT_EQ(GameClock::centis_from_seconds(21474837), std::nullopt);
    EXPECT_EQ(GameClock::centis_from_seconds(-21474837), std::nullopt);
    // Multiplying these by 100 would overflow int64 itself, so the range has to be checked before
    // the product is formed.
    EXPECT_EQ(GameClock::centis_from_seconds(std::numeric_limits<std::int64_t>::max()),
              std::nullopt);
    EXPECT_EQ(GameClock::centis_from_seconds(std::numeric_limits<std::int64_t>::min()),
              std::nullopt);
}

TEST(ClockConversion, AcceptedCentisecondsAreClamped) {
    EXPECT_EQ(GameClock::clamp_centis(100), 100);
    EXPECT_EQ(GameClock::clamp_centis(-50), -50);
    EXPECT_EQ(GameClock::clamp_centis(5000000000LL), I32_MAX);
    EXPECT_EQ(GameClock::clamp_centis(-5000000000LL), I32_MIN);
}

// Catches what print() logs by pointing the global log at a temporary file and lifting quiet, then
// puts both settings back for later tests. If no file can be made, the marker returned makes the
// comparison fail with a readable reason.
std::string printed(const GameClock& clock) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        return "<no temporary file>";
    }
    auto* saved_file = Settings::log_file;
    bool saved_quiet = Settings::quiet;
    Settings::log_file = file;
    Settings::quiet = false;
    clock.print();
    Settings::log_file = saved_file;
    Settings::quiet = saved_quiet;
    std::rewind(file);
    std::string text;
    char buffer[256];
    while (auto read = std::fread(buffer, 1, sizeof(buffer), file)) {
        text.append(buffer, read);
    }
    std::fclose(file);
    return text;
}

TEST_F(GameClockTest, PrintShowsBothSidesAndTheirByoYomi) {
    GameClock canadian(19, 372300, 30000, 25, 0);
    // 12345 centiseconds are 123.45 seconds, printed as 2:03 with the fraction dropped; the count
    // of 9 puts white in byo-yomi, while black stays in main time and shows no stones.
    canadian.set_remaining(WHITE, 12345, 9);
    EXPECT_EQ(printed(canadian),
              "Black time: 01:02:03\n"
              "White time: 00:02:03, 9 stones left\n"
              "\n");

    GameClock japanese(19, 0, 3000, 0, 5);
    EXPECT_EQ(printed(japanese),
              "Black time: 00:00:30, 5 period(s) of 30 seconds left\n"
              "White time: 00:00:30, 5 period(s) of 30 seconds left\n"
              "\n");
}

}  // namespace
