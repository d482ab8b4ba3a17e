// Speed of the playout pattern table: its one-time construction, the lookup of a point's
// pattern and the weighing of a candidate, on a random 19x19 position.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "bench/BenchSetup.h"
#include "board/Board.h"
#include "gtp/Settings.h"
#include "playout/MoveCandidate.h"
#include "playout/PlayoutPatternTable.h"

namespace {

PlayoutPatternTable& table() {
    use_engine_defaults();
    return PlayoutPatternTable::get_instance();
}

// A 19x19 position of about 150 random stones, avoiding placements that would be suicides.
Board random_position() {
    Board board;
    board.setup(19);
    std::mt19937 rng(12345);
    for (int placed = 0; placed < 150;) {
        const int vertex = board.empty_list[rng() % static_cast<unsigned>(board.empty_count)];
        const int color = placed % 2;
        if (board.is_suicide(vertex, color)) {
            continue;
        }
        bool captured = false;
        board.place_stone(color, vertex, captured);
        ++placed;
    }
    return board;
}

std::vector<int> empty_points(const Board& board) {
    return std::vector<int>(board.empty_list.begin(), board.empty_list.begin() + board.empty_count);
}

// The first call builds the table: every listed code canonicalised for both sides to move.
void BM_PatternTableConstruction(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(&table());
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
}
BENCHMARK(BM_PatternTableConstruction)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PatternLookup(benchmark::State& state) {
    const PlayoutPatternTable& patterns = table();
    const Board board = random_position();
    const std::vector<int> points = empty_points(board);
    for (auto _ : state) {
        int sum = 0;
        for (int vertex : points) {
            sum += patterns.index_of(board.playout_raw_code(vertex), BLACK);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_PatternLookup);

void BM_WeighCandidate(benchmark::State& state) {
    const PlayoutPatternTable& patterns = table();
    const Board board = random_position();
    const std::vector<int> points = empty_points(board);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int vertex : points) {
            MoveCandidate candidate{vertex, CandidateFlag::NEAR_LAST_MOVE, 0, 1.0f};
            board.weigh_candidate(candidate, vertex, WHITE, patterns);
            sum += candidate.weight;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_WeighCandidate);

}  // namespace
