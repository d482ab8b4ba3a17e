// Speed of the playout-policy trainers from their starting point (every weight 1.0): rltune
// positions (1024 playouts and one optimizer step each) and sltune batches of 128 games.
// The collection read is VANTOK_BENCH_SGF when set, else the 1000-game sample of the data folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchSetup.h"
#include "gtp/Settings.h"
#include "playout/PlayoutOptimizer.h"
#include "playout/PlayoutPatternTable.h"
#include "playout/PlayoutPolicyTrainer.h"
#include "sgf/SgfReader.h"

namespace {

// The playout settings at their defaults, the table built, the weights at the trainers' start.
// False (and the benchmark skipped) without a collection.
bool prepare(benchmark::State& state, std::vector<std::string>& games) {
    const std::string file = bench_collection_file();
    if (!std::filesystem::is_regular_file(file)) {
        state.SkipWithError(("no collection at " + file).c_str());
        return false;
    }
    use_engine_defaults();
    PlayoutPatternTable::get_instance();
    games = SgfReader::split_file(file, 5000);
    reset_playout_weights();
    return true;
}

void BM_RltunePosition(benchmark::State& state) {
    std::vector<std::string> games;
    if (!prepare(state, games)) {
        return;
    }
    // No report falls inside the run: the files are not written.
    RlTuner tuner(std::move(games), 1 << 30, "");
    for (auto _ : state) {
        tuner.step();
    }
    state.counters["positions/s"] = benchmark::Counter(tuner.positions(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RltunePosition)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void BM_SltuneBatch(benchmark::State& state) {
    std::vector<std::string> games;
    if (!prepare(state, games)) {
        return;
    }
    SlTuner tuner(std::move(games), SlTuner::BATCH_GAMES, 1 << 30, "");
    for (auto _ : state) {
        tuner.batch();
    }
    state.counters["games/s"] = benchmark::Counter(tuner.games_drawn(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SltuneBatch)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
