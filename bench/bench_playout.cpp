// Speed of playouts on one thread: whole games from the empty board as the ownership estimates
// play them, and search playouts that stop once the game is decided; also single policy moves.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "board/FastState.h"
#include "gtp/Settings.h"
#include "playout/Playout.h"
#include "playout/PlayoutPatternTable.h"

namespace {

// The settings the playouts read, at their defaults, and the pattern table built.
void prepare_playouts() {
    if (!(Settings::playout_weight_temperature > 0.0f)) {
        Settings::playout_weight_temperature = 1.0f;
    }
    if (Settings::playout_local_threshold == 0.0f) {
        Settings::playout_local_threshold = 32.0f;
    }
    if (Settings::playout_random_moves == 0) {
        Settings::playout_random_moves = 4;
    }
    PlayoutPatternTable::get_instance();
}

FastState empty_position(int size) {
    FastState position;
    position.setup(size);
    position.komi = 7.5f;
    position.ko_square = PASS;
    return position;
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
    state.SetItemsProcessed(state.iterations());
    state.counters["moves/playout"] = static_cast<double>(moves) / static_cast<double>(state.iterations());
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

void BM_PlayoutToTheEnd(benchmark::State& state) {
    playouts(state, true, false);
}
BENCHMARK(BM_PlayoutToTheEnd)->Arg(19)->Arg(9)->Unit(benchmark::kMicrosecond);

void BM_SearchPlayout(benchmark::State& state) {
    playouts(state, false, true);
}
BENCHMARK(BM_SearchPlayout)->Arg(19)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
