// Board speed: random legal playouts on an empty 19x19 position, and whole-position copies.
#include <benchmark/benchmark.h>

#include "board/FastState.h"
#include "board/HistoryState.h"
#include "board/RandomSource.h"
#include "board/ZobristKeys.h"

namespace {

// The empty 19x19 game, with the hashing keys drawn as at start-up.
const FastState& empty_nineteen() {
    static const FastState position = [] {
        ZobristKeys::init_engine_keys();
        HistoryState state;
        state.new_game(19, 7.5f);
        return FastState(state);
    }();
    return position;
}

// A uniformly drawn legal move that does not fill an own eye-like point, or PASS.
int random_legal_move(const FastState& state, RandomSource& random) {
    const int color = state.get_to_move();
    const int count = state.empty_count;
    if (count == 0) {
        return PASS;
    }
    const int start = static_cast<int>(random.next_below(static_cast<uint32_t>(count)));
    for (int i = 0; i < count; i++) {
        const int v = state.empty_list[(start + i) % count];
        if (v == state.ko_square || state.count_neighbors(color, v) == 4 || state.is_suicide(v, color)) {
            continue;
        }
        return v;
    }
    return PASS;
}

// Plays to two passes in a row (or a move limit); returns the moves played.
int play_out(FastState& state, RandomSource& random) {
    const int limit = 3 * 19 * 19;
    int moves = 0;
    while (state.get_passes() < 2 && moves < limit) {
        state.play_move(random_legal_move(state, random));
        moves++;
    }
    return moves;
}

void BM_RandomPlayout19(benchmark::State& bench) {
    const FastState& empty = empty_nineteen();
    RandomSource random(12345);
    int64_t moves = 0;
    for (auto _ : bench) {
        FastState state = empty;
        moves += play_out(state, random);
        benchmark::DoNotOptimize(state.hash);
    }
    bench.SetItemsProcessed(moves);
    bench.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    bench.counters["moves/playout"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RandomPlayout19);

void BM_CopyFastState19(benchmark::State& bench) {
    FastState middle = empty_nineteen();
    RandomSource random(777);
    for (int i = 0; i < 150; i++) {
        middle.play_move(random_legal_move(middle, random));
    }
    for (auto _ : bench) {
        FastState copy = middle;
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations());
    bench.counters["copies/s"] =
        benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
    bench.counters["bytes"] = static_cast<double>(sizeof(FastState));
}
BENCHMARK(BM_CopyFastState19);

}  // namespace
