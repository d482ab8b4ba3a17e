// Speed of the board's tactical readers: a full-board ladder and the liberty count of every move.
#include <benchmark/benchmark.h>

#include <utility>

#include "board/Board.h"

namespace {

// White C3 in atari with its last liberty at D3 on 19x19: the ladder runs to the far corner.
Board long_ladder() {
    Board board;
    board.setup(19);
    bool captured = false;
    board.place_stone(WHITE, board.vertex_at(2, 2), captured);
    for (auto [x, y] : {std::pair{1, 2}, {2, 1}, {3, 1}, {2, 3}}) {
        board.place_stone(BLACK, board.vertex_at(x, y), captured);
    }
    return board;
}

void BM_LadderAcrossTheBoard(benchmark::State& state) {
    const Board board = long_ladder();
    const int escape = board.vertex_at(3, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.ladder_reads_capture(WHITE, escape, 0));
    }
    state.counters["ladders/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LadderAcrossTheBoard);

void BM_LibertiesAfterEveryMove(benchmark::State& state) {
    const Board board = long_ladder();
    for (auto _ : state) {
        int total = 0;
        for (int i = 0; i < board.empty_count; i++) {
            total += board.liberties_after_move(BLACK, board.empty_list[i]);
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["moves/s"] = benchmark::Counter(board.empty_count,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LibertiesAfterEveryMove);

}  // namespace
