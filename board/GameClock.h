// Both players' game clocks (absolute, Canadian and Japanese byo-yomi) and the engine's per-move budget.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

// A millisecond tick count, taken from a monotonic clock when the stamp is made.
class ClockStamp {
public:
    ClockStamp();
    explicit ClockStamp(std::uint32_t tick_count) : ticks(tick_count) {}

    // Centiseconds from earlier to later, rounded to the nearest and never negative.
    // A tick counter that wrapped between the two stamps still gives the right difference.
    static std::int32_t centis_between(ClockStamp earlier, ClockStamp later);

    std::uint32_t ticks;
};

// All times are centiseconds in int32. The per-side arrays are indexed by BLACK and WHITE.
//
// No arithmetic of the clock wraps: budgets and charges are worked out in 64 bits and saturated
// into int32, so any int32 setting, report or lag buffer is safe. Input in seconds (the GTP time
// commands) must go through centis_from_seconds, which refuses what the clock cannot hold; a
// centisecond value that must be accepted whatever it is (the lag buffer option) goes through
// clamp_centis.
class GameClock {
public:
    // The main time of the clock a game has before any time is set: 30 minutes absolute.
    static constexpr std::int32_t DEFAULT_MAIN_TIME = 180000;

    GameClock(int board_size, std::int32_t main, std::int32_t byo, std::int32_t stones,
              std::int32_t periods);

    // A time in seconds as centiseconds; nothing when it does not fit int32 centiseconds
    // (more than 21474836 seconds either way). Callers refuse the input then.
    static std::optional<std::int32_t> centis_from_seconds(std::int64_t seconds);
    // A centisecond value saturated into the clock's int32 range.
    static std::int32_t clamp_centis(std::int64_t centis);

    // Both colours back to the start of the game.
    void reset();
    // Moves the budget expects to play: N*N/5, at least 1 so that tiny boards still get a budget.
    void set_board_size(int board_size);

    // Starts timing the colour's move; a start without a stop charges nothing.
    void start(int colour);
    // Charges the time since the colour's start and moves its byo-yomi on (see charge).
    void stop(int colour);
    // Charges a move that took elapsed centiseconds to the colour: what stop does with the time it
    // measured. Overrunning the main time enters byo-yomi with a fresh period or block; a side
    // that runs out of byo-yomi is not declared lost.
    void charge(int colour, std::int32_t elapsed);

    // Centiseconds the colour may spend on its next move, never negative. Reads Settings::lag_buffer.
    // Byo-yomi time without stones or periods means no time limit: every move then gets the
    // first budget of the clock a game has before any time is set.
    std::int32_t move_budget(int colour) const;

    // A controller's report: time left in the current stage, and stones (Canadian) or periods
    // (Japanese) left; 0 time with 0 stones means the main time is over.
    void set_remaining(int colour, std::int32_t time, std::int32_t stones);

    // Both colours' clocks to the diagnostic output.
    void print() const;

    bool canadian() const { return byo_stones != 0; }
    bool japanese() const { return !canadian() && byo_periods != 0; }

    std::int32_t main_time;
    std::int32_t byo_time;
    std::int32_t byo_stones;   // 0 unless the byo-yomi is Canadian
    std::int32_t byo_periods;  // 0 unless the byo-yomi is Japanese
    std::int32_t moves_expected;
    std::array<std::int32_t, 2> remaining;
    std::array<std::int32_t, 2> stones_left;
    std::array<std::int32_t, 2> periods_left;
    std::array<bool, 2> in_byo;
    std::array<ClockStamp, 2> start_stamp;

private:
    void enter_byo(int colour);
};
