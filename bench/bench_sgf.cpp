// Speed of reading SGF collections: splitting, parsing into trees, and loading with positions.
// The collection read is VANTOK_BENCH_SGF when set, else the 1000-game sample of the data folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "bench/BenchSetup.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"

namespace {

// On false the caller must return at once: SkipWithError marks the run as skipped but does not
// leave the benchmark function.
bool have_collection(benchmark::State& state, const std::string& file) {
    if (std::filesystem::is_regular_file(file)) {
        return true;
    }
    state.SkipWithError(("no collection at " + file).c_str());
    return false;
}

void report_games(benchmark::State& state, std::size_t games) {
    state.counters["games"] = static_cast<double>(games);
    // The library multiplies this value by the iterations before dividing by the time, so `games`
    // must be the count of one pass, not a running sum. With 1000 games, 10 passes in 2 seconds
    // give 5000 games/s.
    state.counters["games/s"] = benchmark::Counter(
        static_cast<double>(games), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SgfSplit(benchmark::State& state) {
    const std::string file = bench_collection_file();
    if (!have_collection(state, file)) {
        return;
    }
    std::size_t games = 0;
    for (auto _ : state) {
        const auto texts = SgfReader::split_file(file, SgfReader::ALL_GAMES);
        games = texts.size();
        benchmark::DoNotOptimize(texts.data());
    }
    report_games(state, games);
}

void BM_SgfSplitAndParse(benchmark::State& state) {
    const std::string file = bench_collection_file();
    if (!have_collection(state, file)) {
        return;
    }
    std::size_t games = 0;
    std::size_t nodes = 0;
    for (auto _ : state) {
        const auto texts = SgfReader::split_file(file, SgfReader::ALL_GAMES);
        games = texts.size();
        // Reset in each pass, so that the "moves" counter describes one reading of the collection
        // however many iterations run.
        nodes = 0;
        for (const auto& text : texts) {
            // A new root for each text keeps the games apart; its destruction at the end of the
            // loop body is timed with the parsing.
            SgfNode root;
            SgfReader::parse_sequence(text, root);
            nodes += static_cast<std::size_t>(root.main_line_length());
        }
        benchmark::DoNotOptimize(nodes);
    }
    report_games(state, games);
    state.counters["moves"] = static_cast<double>(nodes);
}

// What the tools do per game: parse it and build the position of every node.
void BM_SgfSplitAndLoad(benchmark::State& state) {
    const std::string file = bench_collection_file();
    if (!have_collection(state, file)) {
        return;
    }
    std::size_t games = 0;
    for (auto _ : state) {
        const auto texts = SgfReader::split_file(file, SgfReader::ALL_GAMES);
        games = texts.size();
        for (const auto& text : texts) {
            SgfNode root;
            // A game that throws does not end the pass. It still counts in `games`, which is the
            // number of texts split off, and its root is read below in whatever state load_text
            // left it.
            try {
                root.load_text(text);
            } catch (const std::exception&) {
            }
            benchmark::DoNotOptimize(root.main_line_length());
        }
    }
    report_games(state, games);
}

}  // namespace

// Each benchmark repeats the splitting of the one before, so differences isolate a step: if
// splitting took 40 ms and splitting with parsing 100 ms, parsing would cost about 60 ms.
BENCHMARK(BM_SgfSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SgfSplitAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SgfSplitAndLoad)->Unit(benchmark::kMillisecond);
