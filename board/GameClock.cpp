/*
 * Keeps time for both colours in centiseconds and turns what is left into a budget for the next
 * move. start and stop measure a move with two ClockStamps, and charge takes the result off the
 * colour's time and moves the colour through its stages: main time first, then byo-yomi, entered
 * through enter_byo. set_remaining overwrites the same per-colour state with a controller's
 * report, so move_budget works from whichever of the two came last. Arithmetic that could pass
 * int32 is done in 64 bits and clamped by saturate.
 */
#include "board/GameClock.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "board/BoardConstants.h"
#include "board/Logging.h"
#include "gtp/Settings.h"

namespace {

constexpr std::int64_t INT32_LOW = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t INT32_HIGH = std::numeric_limits<std::int32_t>::max();

std::int32_t saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp(value, INT32_LOW, INT32_HIGH));
}

}  // namespace

ClockStamp::ClockStamp() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Only the low 32 bits are kept; centis_between copes with the wrap.
    ticks = static_cast<std::uint32_t>(millis);
}

// With stamps 4294967290 and 4 the counter wrapped, yet the unsigned difference is 10 ms, which
// gives 1 centisecond.
std::int32_t ClockStamp::centis_between(ClockStamp earlier, ClockStamp later) {
    // The unsigned difference read as signed is right across a wrap of the counter.
    auto d = static_cast<std::int64_t>(static_cast<std::int32_t>(later.ticks - earlier.ticks));
    // Adding 5 before the division rounds halves up: 14 ms gives 1, 15 ms gives 2. The sum is
    // 64-bit because a difference near the int32 maximum would overflow.
    auto c = (d + 5) / 10;
    // From -14 to 4 ms the quotient truncates to 0. Below that it is negative and its sign is
    // turned, so -25 ms comes out as 2.
    return static_cast<std::int32_t>(d >= -14 ? c : -c);
}

GameClock::GameClock(int board_size, std::int32_t main, std::int32_t byo, std::int32_t stones,
                     std::int32_t periods)
    : main_time(main), byo_time(byo), byo_stones(stones), byo_periods(periods), moves_expected(1), remaining{}, stones_left{}, periods_left{},
      in_byo{} {
    set_board_size(board_size);
    reset();
}

std::optional<std::int32_t> GameClock::centis_from_seconds(std::int64_t seconds) {
    // Tested before multiplying, so that the product below fits: 21474836 seconds become
    // 2147483600, and one second more is refused.
    if (seconds > INT32_HIGH / 100 || seconds < INT32_LOW / 100) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(seconds * 100);
}

std::int32_t GameClock::clamp_centis(std::int64_t centis) {
    return saturate(centis);
}

void GameClock::reset() {
    for (int colour : {BLACK, WHITE}) {
        stones_left[colour] = byo_stones;
        periods_left[colour] = byo_periods;
        // Without main time a colour starts directly in byo-yomi, with a full period or block.
        in_byo[colour] = main_time <= 0;
        remaining[colour] = in_byo[colour] ? byo_time : main_time;
    }
}

void GameClock::set_board_size(int board_size) {
    // 19x19 gives 361 / 5 = 72 and 2x2 gives 4 / 5 = 0, raised to 1 because move_budget divides by
    // this value.
    moves_expected = std::max(board_size * board_size / 5, 1);
}

void GameClock::start(int colour) {
    start_stamp[colour] = ClockStamp();
}

void GameClock::stop(int colour) {
    // The start stamp is left in place, so a second stop without a new start charges the same
    // stretch again.
    charge(colour, ClockStamp::centis_between(start_stamp[colour], ClockStamp()));
}

// Expects remaining to belong to the stage that in_byo names. In byo-yomi with neither stones nor
// periods, time is just subtracted and may go below zero.
void GameClock::charge(int colour, std::int32_t elapsed) {
    remaining[colour] = saturate(std::int64_t{remaining[colour]} - elapsed);
    if (in_byo[colour]) {
        if (canadian()) {
            // Each move uses up one stone of the block. The last one opens a new block with full
            // time and stones, even if the old block's time was overrun.
            stones_left[colour] = saturate(std::int64_t{stones_left[colour]} - 1);
            if (stones_left[colour] <= 0) {
                remaining[colour] = byo_time;
                stones_left[colour] = byo_stones;
            }
        } else if (japanese()) {
            // An overrun costs one period at most, however long the move took.
            if (elapsed > byo_time) {
                periods_left[colour] = saturate(std::int64_t{periods_left[colour]} - 1);
            }
            remaining[colour] = byo_time;
        }
        return;
    }
    // Using the main time up exactly also ends it. With 500 left, a move of 800 leaves -300, which
    // enter_byo replaces by the full byo_time.
    if (remaining[colour] <= 0) {
        // The overrun of the main time is not carried into byo-yomi.
        enter_byo(colour);
    }
}

void GameClock::enter_byo(int colour) {
    remaining[colour] = byo_time;
    stones_left[colour] = byo_stones;
    periods_left[colour] = byo_periods;
    in_byo[colour] = true;
}

std::int32_t GameClock::move_budget(int colour) const {
    const std::int64_t lag = Settings::lag_buffer;
    const std::int64_t left = remaining[colour];
    const std::int64_t moves = moves_expected;
    const std::int64_t byo = byo_time;

    // The order of the cases matters: no byo-yomi time means an absolute clock whatever the stones
    // and periods say, and once the unlimited case is gone, a clock that isn't Canadian must be
    // Japanese.
    std::int64_t budget;
    if (byo == 0) {
        budget = (left - lag) / moves;
    } else if (byo_stones == 0 && byo_periods == 0) {
        // A budget of the whole time the clock can hold would never end the search.
        budget = (std::int64_t{DEFAULT_MAIN_TIME} - lag) / moves;
    } else if (in_byo[colour] && canadian()) {
        // A controller's report may have stored a stone count of 0, hence the divisor of at least
        // 1.
        budget = (left - lag) / std::max<std::int64_t>(stones_left[colour], 1);
    } else if (in_byo[colour]) {
        // A period is whole at every move, unless the controller reports less of it left: going
        // past what it reports loses the period, or the game in the last one.
        budget = std::min(left, byo) - lag;
    } else if (canadian()) {
        // In main time a move may spend one stone's share of the coming block plus an equal part
        // of the rest. With 30000 for 25 stones, 180000 left, no lag and 72 moves: 1200 + 181200 /
        // 72 = 3716.
        const std::int64_t per_stone = byo / byo_stones;
        budget = std::max<std::int64_t>(per_stone - lag, 0) + (left + per_stone - lag) / moves;
    } else {
        // One period can be spent at every move without losing it, so it is granted whole; the
        // main time and the other periods are spread over the expected moves. With 60000 left, 5
        // periods of 3000, a lag of 100 and 72 moves: 2900 + 71900 / 72 = 3898.
        budget = std::max<std::int64_t>(byo - lag, 0)
                 + (left - lag + byo * (std::int64_t{periods_left[colour]} - 1)) / moves;
    }
    return saturate(std::max<std::int64_t>(budget, 0));
}

void GameClock::set_remaining(int colour, std::int32_t time, std::int32_t stones) {
    remaining[colour] = time;
    if (time == 0 && stones == 0) {
        enter_byo(colour);
        return;
    }
    // A non-zero count implies byo-yomi. A zero count with time left is a main time report while
    // the colour is in main time, and must not touch the counts; once in byo-yomi, it is stored as
    // the count.
    if (stones != 0) {
        in_byo[colour] = true;
    } else if (!in_byo[colour]) {
        return;
    }
    if (canadian()) {
        stones_left[colour] = stones;
    } else if (byo_periods != 0) {
        periods_left[colour] = stones;
    }
}

void GameClock::print() const {
    for (int colour : {BLACK, WHITE}) {
        const std::int32_t left = remaining[colour];
        // An hour is 360000 centiseconds, so 180000 prints as 00:30:00.
        log_printf("%s time: %02d:%02d:%02d", colour == BLACK ? "Black" : "White", left / 360000,
                   (left / 100 % 3600) / 60, (left / 100) % 60);
        if (in_byo[colour]) {
            if (canadian()) {
                log_printf(", %d stones left", stones_left[colour]);
            } else if (japanese()) {
                log_printf(", %d period(s) of %d seconds left", periods_left[colour],
                           byo_time / 100);
            }
        }
        log_printf("\n");
    }
    log_printf("\n");
}
