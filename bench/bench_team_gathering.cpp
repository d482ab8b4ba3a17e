// Speed of the prior-model trainer's gathering: the first games of a collection sampled into teams
// (64 ownership playouts, both maps and every legal move's features per sampled position).
// The collection is VANTOK_BENCH_SGF (else the 1000-game sample); the games read are the
// benchmark's argument, the threads VANTOK_BENCH_THREADS (default 2, so that the figure can be
// taken on two fixed cores with `taskset -c 0-1`).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSetup.h"
#include "board/ZobristKeys.h"
#include "gtp/Settings.h"
#include "playout/PlayoutPatternTable.h"
#include "playout/TeamGathering.h"
#include "sgf/SgfReader.h"

namespace {

void BM_TeamGathering(benchmark::State& state) {
    const std::string file = bench_collection_file();
    if (!std::filesystem::is_regular_file(file)) {
        state.SkipWithError(("no collection at " + file).c_str());
        return;
    }
    use_engine_defaults();
    ZobristKeys::init_engine_keys();
    start_thread_pool();
    PlayoutPatternTable::get_instance();
    Settings::threads = bench_env_int("VANTOK_BENCH_THREADS", 2);
    std::vector<std::string> games = SgfReader::split_file(file, static_cast<unsigned>(state.range(0)));
    games.resize(std::min(games.size(), static_cast<std::size_t>(state.range(0))));

    const bool was_quiet = Settings::quiet;
    Settings::quiet = true;  // no line per game
    long long teams = 0;
    long long candidates = 0;
    for (auto _ : state) {
        std::vector<TuneTeam> gathered;
        gather_game_texts(games, gathered);
        teams += static_cast<long long>(gathered.size());
        for (const TuneTeam& team : gathered) {
            candidates += static_cast<long long>(team.candidates.size());
        }
    }
    Settings::quiet = was_quiet;

    const auto runs = static_cast<double>(state.iterations());
    const double game_count = runs * static_cast<double>(games.size());
    state.counters["threads"] = Settings::threads;
    state.counters["games/s"] = benchmark::Counter(game_count, benchmark::Counter::kIsRate);
    state.counters["teams/game"] = static_cast<double>(teams) / game_count;
    state.counters["candidates/team"] = teams > 0 ? static_cast<double>(candidates) / static_cast<double>(teams) : 0.0;
    // What the list of teams holds per game once gathered.
    state.counters["bytes/game"] = (static_cast<double>(candidates) * sizeof(TuneCandidate)
                                    + static_cast<double>(teams) * sizeof(TuneTeam)) / game_count;
}
BENCHMARK(BM_TeamGathering)->Arg(20)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
