// The playout benchmark: 200000 playout games over the thread pool, timed.
#include <algorithm>
#include <cstdint>

#include "board/GameClock.h"
#include "board/GameState.h"
#include "board/Logging.h"
#include "gtp/Settings.h"
#include "playout/Playout.h"
#include "playout/PlayoutEnd.h"
#include "search/AtomicAdd.h"
#include "search/ThreadPool.h"

namespace {

constexpr int BENCHMARK_GAMES = 200000;

}  // namespace

void Playout::do_playout_benchmark(const GameState& game) {
    const int threads = std::max(Settings::threads, 1);
    const int per_task = (threads + BENCHMARK_GAMES - 1) / threads;
    std::atomic<float> lengths{0.0f};
    std::atomic<float> scores{0.0f};
    const ClockStamp start;
    TaskGroup group(Utils::thread_pool);
    for (int i = 0; i < threads; i++) {
        group.add_task([&] { benchmark_task(per_task, game, lengths, scores); });
    }
    group.wait_all();
    // A run shorter than the clock's resolution is counted as one centisecond, so that the rates
    // stay finite.
    const int centis = std::max(ClockStamp::centis_between(start, ClockStamp()), 1);

    const float rate = 20000000.0f / static_cast<float>(centis);
    log_printf("%d games in %5.2f seconds -> %d g/s (%d g/s per thread)\n", BENCHMARK_GAMES, centis * 0.01,
               static_cast<int>(rate), static_cast<int>(rate / static_cast<float>(threads)));
    log_printf("Avg Len: %5.2f Score: %f\n", lengths.load() * 5e-06, scores.load() * 5e-06);
}

void Playout::benchmark_task(int k, const GameState& game, std::atomic<float>& lengths, std::atomic<float>& scores) {
    GameState copy = game;
    const int cap = playout_end::move_cap(copy.board_size);
    // Whole numbers and doubles here: a float sum of a task's lengths would lose moves.
    std::int64_t length_sum = 0;
    double score_sum = 0.0;
    for (int i = 0; i < k; i++) {
        do {
            copy.play_policy_move(copy.to_move, nullptr);
        } while (copy.passes <= 1 && copy.movenum < cap && !playout_end::is_decided(copy));
        length_sum += copy.movenum;
        score_sum += playout_end::area_score(copy);
        copy.restart_game();
    }
    atomic_add(lengths, static_cast<float>(length_sum));
    atomic_add(scores, static_cast<float>(score_sum));
}
