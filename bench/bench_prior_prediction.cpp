// How often the built-in prior model's best-scored move is the move that was played, on the
// positions the prior-model trainer would sample from a collection (64 ownership playouts each).
// The collection is VANTOK_BENCH_PRIOR_SGF; without it the benchmark is skipped. Hold out from
// training the games it reads, or the figure measures memory rather than prediction.
// VANTOK_BENCH_PRIOR_WEIGHTS may list weight files (the trainer's passes, separated by spaces):
// the positions are gathered once and each file's share is reported beside the built-in one,
// so that the passes of a run can be compared without a build for each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSetup.h"
#include "board/ZobristKeys.h"
#include "gtp/Settings.h"
#include "playout/PlayoutPatternTable.h"
#include "playout/PriorWeightFile.h"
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

struct NamedWeights {
    std::string name;
    PriorWeights weights;
};

// The weight files listed in VANTOK_BENCH_PRIOR_WEIGHTS, each named by its file name's stem.
std::vector<NamedWeights> listed_weights() {
    std::vector<NamedWeights> listed;
    const char* names = std::getenv("VANTOK_BENCH_PRIOR_WEIGHTS");
    std::istringstream files(names == nullptr ? "" : names);
    for (std::string file; files >> file;) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot open " + file);
        }
        const PriorWeightList list = read_prior_weights(in);
        NamedWeights named{std::filesystem::path(file).stem().string(), {}};
        named.weights.assign(list.features, list.pattern_keys, list.pattern_weights);
        listed.push_back(std::move(named));
    }
    return listed;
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
    std::vector<NamedWeights> others;
    try {
        others = listed_weights();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }

    long long teams = 0;
    long long predicted = 0;
    std::vector<long long> others_predicted(others.size(), 0);
    for (auto _ : state) {
        std::vector<TuneTeam> gathered;
        gather_teams(file, gathered);
        for (const TuneTeam& team : gathered) {
            teams++;
            predicted += favourite(team, weights) == team.winner ? 1 : 0;
            for (std::size_t i = 0; i < others.size(); i++) {
                others_predicted[i] += favourite(team, others[i].weights) == team.winner ? 1 : 0;
            }
        }
    }
    const auto share = [teams](long long hits) {
        return teams > 0 ? static_cast<double>(hits) / static_cast<double>(teams) : 0.0;
    };
    state.counters["positions"] = static_cast<double>(teams);
    state.counters["predicted_share"] = share(predicted);
    for (std::size_t i = 0; i < others.size(); i++) {
        state.counters["share_" + others[i].name] = share(others_predicted[i]);
    }
}
BENCHMARK(BM_PriorPrediction)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
