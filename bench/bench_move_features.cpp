// Cost of the prior model at a node expansion: the two maps, the legal moves and the features
// and score of each of them, on a 19x19 position of about 150 moves; and the feature gathering
// alone, with the maps already made.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

#include "bench/BenchSetup.h"
#include "board/FastState.h"
#include "gtp/Settings.h"
#include "playout/MoveFeatures.h"
#include "playout/OwnershipStats.h"
#include "playout/Playout.h"
#include "playout/PlayoutPatternTable.h"
#include "playout/PriorWeights.h"

namespace {

constexpr int MIDDLE_GAME_MOVES = 150;

// The same position on every run: random moves from a fixed seed that fill no own eye.
FastState middle_game() {
    FastState position;
    position.setup(19);
    position.komi = 7.5f;
    position.ko_square = PASS;
    std::mt19937 rng(20240611);
    while (position.movenum < MIDDLE_GAME_MOVES) {
        const int color = position.get_to_move();
        const std::vector<int> moves = position.legal_moves(color);
        std::vector<int> playable;
        for (int v : moves) {
            if (v != PASS && position.count_neighbors(color, v) < 4) {
                playable.push_back(v);
            }
        }
        position.play_move(playable[rng() % playable.size()]);
    }
    return position;
}

// Ownership statistics of the position from 64 playouts, as a search has them before it
// expands its root, and the prior weights loaded.
void prepare(const FastState& position) {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        use_engine_defaults();
        PlayoutPatternTable::get_instance();
        PriorWeights::get_instance();
    });
    // On this thread: the benchmark program starts no thread pool.
    OwnershipStats::get_instance().reset();
    for (int i = 0; i < 64; i++) {
        FastState copy = position;
        Playout playout;
        playout.play_to_end(copy, true, false, nullptr);
    }
}

// Maps, legal moves, features and prior scores: what expanding a node by the prior model costs.
void BM_NodeExpansionFeatures(benchmark::State& state) {
    const FastState position = middle_game();
    prepare(position);
    const PriorWeights& weights = PriorWeights::get_instance();
    std::int64_t moves = 0;
    for (auto _ : state) {
        const std::vector<int> influence = position.influence_map();
        const std::vector<int> territory = position.territory_map();
        const std::vector<int> legal = position.legal_moves(position.get_to_move());
        float total = 0.0f;
        MoveFeatures features;
        for (int v : legal) {
            features.gather(position, influence, territory, v);
            total += weights.score(features);
        }
        benchmark::DoNotOptimize(total);
        moves += static_cast<std::int64_t>(legal.size());
    }
    state.counters["moves"] = static_cast<double>(moves) / static_cast<double>(state.iterations());
    state.counters["stones"] = position.total_stones[BLACK] + position.total_stones[WHITE];
}
BENCHMARK(BM_NodeExpansionFeatures)->Unit(benchmark::kMicrosecond);

// The features of every legal move with the maps made beforehand.
void BM_GatherEveryLegalMove(benchmark::State& state) {
    const FastState position = middle_game();
    prepare(position);
    const std::vector<int> influence = position.influence_map();
    const std::vector<int> territory = position.territory_map();
    const std::vector<int> legal = position.legal_moves(position.get_to_move());
    for (auto _ : state) {
        MoveFeatures features;
        int bits = 0;
        for (int v : legal) {
            features.gather(position, influence, territory, v);
            bits += static_cast<int>(features.features.count());
        }
        benchmark::DoNotOptimize(bits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(legal.size()));
}
BENCHMARK(BM_GatherEveryLegalMove)->Unit(benchmark::kMicrosecond);

// The two maps alone.
void BM_InfluenceAndTerritoryMaps(benchmark::State& state) {
    const FastState position = middle_game();
    prepare(position);
    for (auto _ : state) {
        benchmark::DoNotOptimize(position.influence_map());
        benchmark::DoNotOptimize(position.territory_map());
    }
}
BENCHMARK(BM_InfluenceAndTerritoryMaps)->Unit(benchmark::kMicrosecond);

}  // namespace
