// Speed of the capture prover: a corner read to its capture, and an open group searched to the cap.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "board/HistoryState.h"
#include "board/ZobristKeys.h"
#include "gtp/Settings.h"
#include "tactics/CaptureProver.h"

namespace {

// The stones given as (x, y) from the lower left, white's first, then black's: white to move.
HistoryState position(int size, const std::vector<std::pair<int, int>>& white,
                      const std::vector<std::pair<int, int>>& black) {
    ZobristKeys::init_engine_keys();  // the superko test needs the real keys
    HistoryState state;
    state.new_game(size, 7.5f);
    for (auto [x, y] : white) {
        state.play_move(WHITE, state.vertex_at(x, y));
    }
    for (auto [x, y] : black) {
        state.play_move(BLACK, state.vertex_at(x, y));
    }
    return state;
}

void run_group(benchmark::State& bench, const HistoryState& state, int group) {
    Settings::quiet = true;
    for (auto _ : bench) {
        CaptureProver prover(state);
        benchmark::DoNotOptimize(prover.prove_group(state.get_string_id(group)));
    }
    Settings::quiet = false;
}

// White's corner group A3-D3, D2, D1 shares C1 and C2 with Black's A1-B2 inside a black wall:
// Black's throw-in kills it (shown in 231 expansions).
void BM_CornerThrowInCapture(benchmark::State& bench) {
    const HistoryState state = position(
        9, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {3, 0}},
        {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {4, 2}, {4, 1}, {4, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}});
    run_group(bench, state, state.vertex_at(1, 2));
}
BENCHMARK(BM_CornerThrowInCapture)->Unit(benchmark::kMillisecond);

// A black pair in the middle of an empty 5x5 board: 4999 expansions with nested searches.
void BM_OpenGroupToTheCap(benchmark::State& bench) {
    const HistoryState state = position(5, {}, {{1, 2}, {2, 2}});
    run_group(bench, state, state.vertex_at(1, 2));
}
BENCHMARK(BM_OpenGroupToTheCap)->Unit(benchmark::kMillisecond);

}  // namespace
