// Speed of playouts: whole games from the empty board as the ownership estimates play them, and
// search playouts that stop once the game is decided, on one thread and on eight at once; and the
// same games without the shared ownership counters, to show what the counters cost in parallel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>

#include "bench/BenchSetup.h"
#include "board/FastState.h"
#include "gtp/Settings.h"
#include "playout/Playout.h"
#include "playout/PlayoutPatternTable.h"

namespace {

// The settings the playouts read, at their defaults, and the pattern table built; once, whichever
// benchmark thread comes first.
void prepare_settings() {
    use_engine_defaults();
    PlayoutPatternTable::get_instance();
}

void prepare_playouts() {
    static std::once_flag prepared;
    std::call_once(prepared, prepare_settings);
}

FastState empty_position(int size) {
    FastState position;
    position.setup(size);
    position.komi = 7.5f;
    position.ko_square = PASS;
    return position;
}

// Playouts per second (summed over the threads) and the mean length of a playout.
void report_moves(benchmark::State& state, std::int64_t moves) {
    state.SetItemsProcessed(state.iterations());
    state.counters["moves/playout"] = benchmark::Counter(
        static_cast<double>(moves) / static_cast<double>(state.iterations()), benchmark::Counter::kAvgThreads);
}

// Reports playouts per second and the mean number of moves of a playout.
void playouts(benchmark::State& state, bool more_passes, bool stop_when_decided) {
    prepare_playouts();
    const FastState start = empty_position(static_cast<int>(state.range(0)));
    FastState position;
    std::int64_t moves = 0;
    for (auto _ : state) {
        position = start;
        Playout playout;
        playout.play_to_end(position, more_passes, stop_when_decided, nullptr);
        benchmark::DoNotOptimize(playout.score);
        moves += position.movenum;
    }
    report_moves(state, moves);
}

void BM_PlayoutToTheEnd(benchmark::State& state) {
    playouts(state, true, false);
}
BENCHMARK(BM_PlayoutToTheEnd)->Arg(19)->Arg(9)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SearchPlayout(benchmark::State& state) {
    playouts(state, false, true);
}
BENCHMARK(BM_SearchPlayout)->Arg(19)->Arg(9)->Unit(benchmark::kMicrosecond);

// The moves of a playout to the end and its score, without adding to OwnershipStats.
void BM_PlayoutWithoutOwnership(benchmark::State& state) {
    prepare_playouts();
    const FastState start = empty_position(static_cast<int>(state.range(0)));
    FastState position;
    std::int64_t moves = 0;
    for (auto _ : state) {
        position = start;
        const int cap = 2 * position.board_size * position.board_size;
        while (position.passes < 4 && position.movenum < cap) {
            position.play_policy_move(position.to_move, nullptr);
        }
        benchmark::DoNotOptimize(position.empty_count);
        moves += position.movenum;
    }
    report_moves(state, moves);
}
BENCHMARK(BM_PlayoutWithoutOwnership)->Arg(19)->Arg(9)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
