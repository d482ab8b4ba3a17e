// The GTP clock commands: time_settings and kgs-time_settings, and times the clock cannot hold.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>

#include "gtp/GtpArguments.h"
#include "gtp/Settings.h"
#include "tests/gtp/GameCommandFixture.h"

namespace {

const std::string OK = "= \n\n";
const std::string SYNTAX = "? syntax not understood\n\n";

struct Clock {
    std::int32_t main;
    std::int32_t byo;
    std::int32_t stones;
    std::int32_t periods;
};

Clock clock_of(const GameState& game) {
    return {game.clock.main_time, game.clock.byo_time, game.clock.byo_stones,
            game.clock.byo_periods};
}

struct ClockCase {
    const char* line;
    Clock clock;
};

// A clock no command below sets, to see that a refused command leaves it alone.
constexpr Clock EARLIER = {12300, 4500, 0, 6};

}  // namespace

// ---- Accepted settings ----

class ClockCommand : public GameCommandTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockCommand, SetsTheClockInCentiseconds) {
    EXPECT_EQ(answer(GetParam().line), OK) << GetParam().line;
    const Clock clock = clock_of(game);
    const Clock& expected = GetParam().clock;
    EXPECT_EQ(clock.main, expected.main) << GetParam().line;
    EXPECT_EQ(clock.byo, expected.byo) << GetParam().line;
    EXPECT_EQ(clock.stones, expected.stones) << GetParam().line;
    EXPECT_EQ(clock.periods, expected.periods) << GetParam().line;
    // A new clock: both sides start with the main time (or byo-yomi when there is none).
    EXPECT_EQ(game.clock.remaining[BLACK], expected.main > 0 ? expected.main : expected.byo);
    EXPECT_EQ(game.clock.remaining[WHITE], game.clock.remaining[BLACK]);
}

INSTANTIATE_TEST_SUITE_P(Lines, ClockCommand, ::testing::Values(
    ClockCase{"time_settings 300 30 5", {30000, 3000, 5, 0}},
    ClockCase{"time_settings 0 10 1", {0, 1000, 1, 0}},
    ClockCase{"time_settings 600 0 0", {60000, 0, 0, 0}},
    // The largest time the clock holds, either way.
    ClockCase{"time_settings 21474836 21474836 25", {2147483600, 2147483600, 25, 0}},
    ClockCase{"kgs-time_settings none", {180000, 0, 0, 0}},
    ClockCase{"kgs-time_settings none 5 5 5", {180000, 0, 0, 0}},
    ClockCase{"kgs-time_settings absolute 900", {90000, 0, 0, 0}},
    ClockCase{"kgs-time_settings canadian 600 300 25", {60000, 30000, 25, 0}},
    ClockCase{"kgs-time_settings byoyomi 600 30 5", {60000, 3000, 0, 5}},
    ClockCase{"KGS-TIME_SETTINGS BYOYOMI 60 10 3", {6000, 1000, 0, 3}}));

// ---- Refused settings ----

class RefusedClockCommand : public GameCommandTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedClockCommand, LeavesTheClockAsItWas) {
    game.set_time_control(EARLIER.main, EARLIER.byo, EARLIER.stones, EARLIER.periods);
    EXPECT_EQ(answer(GetParam()), SYNTAX) << GetParam();
    const Clock clock = clock_of(game);
    EXPECT_EQ(clock.main, EARLIER.main) << GetParam();
    EXPECT_EQ(clock.byo, EARLIER.byo) << GetParam();
    EXPECT_EQ(clock.stones, EARLIER.stones) << GetParam();
    EXPECT_EQ(clock.periods, EARLIER.periods) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Lines, RefusedClockCommand, ::testing::Values(
    "time_settings",
    "time_settings 300",
    "time_settings 300 30",
    "time_settings 300 thirty 5",
    "time_settings 300 30 x",
    // Times the clock's centiseconds cannot hold are refused, not wrapped: 21474837 seconds
    // would wrap to a negative main time.
    "time_settings 21474837 30 5",
    "time_settings 300 21474837 5",
    "time_settings -21474837 30 5",
    "time_settings 9223372036854775807 30 5",
    "time_settings 99999999999999999999 30 5",
    "time_settings 300 30 99999999999",
    // No time or count of a clock is below zero, and each is a whole number.
    "time_settings -10 -5 -1",
    "time_settings -1 0 0",
    "time_settings -21474836 0 0",
    "time_settings 300 -30 5",
    "time_settings 300 30 -5",
    "time_settings 300.5 30 5",
    "time_settings 300 30 5x",
    "kgs-time_settings",
    "kgs-time_settings fischer 300 10",
    "kgs-time_settings absolute",
    "kgs-time_settings absolute soon",
    "kgs-time_settings absolute 42949673",
    "kgs-time_settings canadian 600 300",
    "kgs-time_settings canadian 600 21474837 25",
    "kgs-time_settings byoyomi 600 30",
    "kgs-time_settings byoyomi 21474837 30 5",
    "kgs-time_settings byoyomi 600 30 4294967296",
    // The kind is a whole word, not a part of one.
    "kgs-time_settings notnone",
    "kgs-time_settings xabsolutex 60",
    "kgs-time_settings canadians 600 300 25",
    "kgs-time_settings absolute -60",
    "kgs-time_settings canadian 600 -300 25",
    "kgs-time_settings byoyomi 600 30 -5"));

// GTP's way of saying "no time limit" gives each move the budget of a game whose time was
// never set, on the board being played, however long the game goes on.
TEST_F(GameCommandTest, NoTimeLimitGivesTheBudgetOfAGameWithoutTimeSettings) {
    for (const int size : {19, 9}) {
        GameState untimed_game;
        untimed_game.new_game(size, 7.5f);
        const std::int32_t untimed = untimed_game.clock.move_budget(BLACK);
        ASSERT_EQ(answer("boardsize " + std::to_string(size)), OK);
        ASSERT_EQ(answer("time_settings 0 1 0"), OK);
        EXPECT_EQ(game.clock.move_budget(BLACK), untimed) << size;
        game.clock.charge(BLACK, 100000);
        EXPECT_EQ(game.clock.move_budget(BLACK), untimed) << size;
    }
}

// ---- The shared reader of clock times ----

TEST(ReadTimeCentis, GivesCentisecondsOrNothing) {
    struct Case {
        const char* text;
        bool readable;
        std::int32_t centis;
    };
    for (const Case& c : {Case{"0", true, 0}, Case{"300", true, 30000},
                          Case{"-5", true, -500}, Case{"21474836", true, 2147483600},
                          Case{"-21474836", true, -2147483600}, Case{"21474837", false, 0},
                          Case{"-21474837", false, 0}, Case{"4294967296", false, 0},
                          Case{"x", false, 0}, Case{"", false, 0}}) {
        std::istringstream words(c.text);
        const std::optional<std::int32_t> centis = read_time_centis(words);
        EXPECT_EQ(centis.has_value(), c.readable) << c.text;
        if (centis) {
            EXPECT_EQ(*centis, c.centis) << c.text;
        }
    }
}

TEST(ArgumentStream, SkipsTheCommandWord) {
    std::istringstream words = argument_stream("time_settings 1 2 3");
    int first = 0;
    ASSERT_TRUE(words >> first);
    EXPECT_EQ(first, 1);
}

// ---- The lag buffer cannot make a budget wrap ----

// --lagbuffer takes an int of centiseconds, so any value it can hold reaches the clock; the
// clock works the budget out wider than int32 and saturates it. A wrap would show as a budget
// that shrinks when the margin shrinks.
TEST_F(GameCommandTest, ExtremeLagBuffersGiveBudgetsThatDoNotWrap) {
    const int saved = Settings::lag_buffer;
    for (const char* line : {"time_settings 21474836 21474836 1", "time_settings 0 21474836 1",
                             "kgs-time_settings byoyomi 21474836 21474836 2147483647",
                             "kgs-time_settings byoyomi 0 21474836 1",
                             "kgs-time_settings absolute 21474836", "time_settings 0 0 0",
                             "time_settings 300 30 5"}) {
        ASSERT_EQ(answer(line), OK) << line;
        Settings::lag_buffer = INT_MAX;
        const std::int32_t largest_margin = game.clock.move_budget(BLACK);
        Settings::lag_buffer = 100;
        const std::int32_t usual_margin = game.clock.move_budget(BLACK);
        Settings::lag_buffer = INT_MIN;
        const std::int32_t smallest_margin = game.clock.move_budget(BLACK);
        EXPECT_LE(0, largest_margin) << line;
        EXPECT_LE(largest_margin, usual_margin) << line;
        EXPECT_LE(usual_margin, smallest_margin) << line;  // equal when saturated
    }
    Settings::lag_buffer = saved;
}
