// One policy and one value evaluation on the calling thread, as the search runs them.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSetup.h"
#include "board/GameState.h"
#include "network/Network.h"

namespace {

// A 19x19 position after a few opening moves, black to move.
GameState opening_position() {
    GameState state;
    state.new_game(19, 7.5f);
    for (const char* move : {"q16", "d4", "q3", "d16", "r5", "c10"}) {
        state.play_from_text(state.get_to_move() == BLACK ? "b" : "w", move);
    }
    return state;
}

void BM_PolicyEvaluation(benchmark::State& bench) {
    use_engine_defaults();
    Network& network = Network::get_instance();
    const GameState position = opening_position();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(network.evaluate_policy(position, SYMMETRY_FIXED, 0));
    }
}
BENCHMARK(BM_PolicyEvaluation)->Unit(benchmark::kMillisecond);

void BM_ValueEvaluation(benchmark::State& bench) {
    use_engine_defaults();
    Network& network = Network::get_instance();
    const GameState position = opening_position();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(network.evaluate_value(position, SYMMETRY_FIXED));
    }
}
BENCHMARK(BM_ValueEvaluation)->Unit(benchmark::kMillisecond);

}  // namespace
