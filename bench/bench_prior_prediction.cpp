// How often the built-in prior model's best-scored move is the move that was played, on the
// positions the prior-model trainer would sample from a collection (64 ownership playouts each).
// The collection is VANTOK_BENCH_PRIOR_SGF; without it the benchmark is skipped. Hold out from
// training the games it reads, or the figure measures memory rather than prediction.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSetup.h"
#include "board/ZobristKeys.h"
#include "gtp/Settings.h"
#include "playout/PlayoutPatternTable.h"
#include "playout/PriorWeights.h"
#include "playout/TeamGathering.h"

namespace {

// The index of the first candidate of highest score.
int favourite(const TuneTeam& team, const PriorWeights& weights) {
    int best = 0;
    float best_score = -1.0f;
    for (std::size_t i = 0; i < team.candidates.size(); i++) {
        const float score = weights.score(team.candidates[i].to_features());
        if (score > best_score) {
            best_score = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void BM_PriorPrediction(benchmark::State& state) {
    const char* file = std::getenv("VANTOK_BENCH_PRIOR_SGF");
    if (file == nullptr || !std::filesystem::is_regular_file(file)) {
        state.SkipWithError("set VANTOK_BENCH_PRIOR_SGF to a collection held out from training");
        return;
    }
    use_engine_defaults();
    ZobristKeys::init_engine_keys();
    start_thread_pool();
    PlayoutPatternTable::get_instance();
    const PriorWeights& weights = PriorWeights::get_instance();

    long long teams = 0;
    long long predicted = 0;
    for (auto _ : state) {
        std::vector<TuneTeam> gathered;
        gather_teams(file, gathered);
        for (const TuneTeam& team : gathered) {
            teams++;
            predicted += favourite(team, weights) == team.winner ? 1 : 0;
        }
    }
    state.counters["positions"] = static_cast<double>(teams);
    state.counters["predicted_share"] = teams > 0 ? static_cast<double>(predicted) / static_cast<double>(teams) : 0.0;
}
BENCHMARK(BM_PriorPrediction)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
