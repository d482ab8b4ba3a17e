#include "playout/Playout.h"

#include <algorithm>

#include "board/FastState.h"
#include "board/RandomSource.h"
#include "gtp/Settings.h"
#include "playout/OwnershipStats.h"
#include "playout/PlayoutEnd.h"
#include "search/AtomicAdd.h"
#include "search/ThreadPool.h"

namespace {

// The moves of a playout whose points count as played first (for the tree's move statistics).
constexpr int FIRST_MOVES = 30;

}  // namespace

void Playout::play_to_end(FastState& position, bool more_passes, bool stop_when_decided,
                          std::vector<PlayoutDecision>* recorder, OwnershipStats& ownership) {
    const int end_passes = more_passes ? 4 : 2;
    if (position.passes < end_passes) {
        // The cap counts this playout's own moves: measured by the game's move number, a long game
        // on a small board left its playouts a few moves or none, and their dead stones stayed.
        const int cap = playout_end::move_cap(position.board_size);
        for (int moves = 0; moves < cap; moves++) {
            if (stop_when_decided && playout_end::is_decided(position)) {
                break;
            }
            const int color = position.to_move;
            const int vertex = position.play_policy_move(color, recorder);
            if (moves < FIRST_MOVES && vertex != PASS && !first_moves[!color][vertex]) {
                first_moves[color].set(vertex);
            }
            if (position.passes >= end_passes) {
                break;
            }
        }
    }

    const float result = playout_end::area_score(position);
    bool black_won = result > 0.0f;
    if (result == 0.0f) {
        // Only the ownership counters need a winner for a tie; the record keeps the 0.
        black_won = (RandomSource::thread_instance().next() >> 63) == 0;
    }
    ownership.add_playout(position, black_won, result);

    finished = true;
    score = result;
    score_fraction = result / static_cast<float>(position.board_size * position.board_size);
}

float Playout::mc_owner(const FastState& position, int n, float* score_out) {
    const int threads = std::max(Settings::threads, 1);
    // Rounded up: n = 100 on 8 threads gives 107 / 8 = 13 playouts a task, 104 in all, which is
    // why the averages below divide by the number played and not by n.
    const int per_task = std::max((n + threads - 1) / threads, 1);
    std::atomic<float> wins{0.0f};
    std::atomic<float> scores{0.0f};
    TaskGroup group(Utils::thread_pool);
    for (int i = 0; i < threads; i++) {
        group.add_task([&] { mc_owner_task(per_task, position, wins, scores); });
    }
    group.wait_all();

    const auto played = static_cast<float>(threads * per_task);
    float rate = wins.load() / played;
    // The tasks count black's wins, with ties as half, so the complement is white's rate: 0.6
    // becomes 0.4.
    if (position.to_move == WHITE) {
        rate = 1.0f - rate;
    }
    if (score_out != nullptr) {
        *score_out = scores.load() / played;
    }
    return rate;
}

void Playout::mc_owner_task(int k, const FastState& position, std::atomic<float>& wins, std::atomic<float>& scores,
                            OwnershipStats& ownership) {
    float task_wins = 0.0f;
    float task_scores = 0.0f;
    FastState copy;  // assigned afresh for every playout, keeping its lists' capacity
    for (int i = 0; i < k; i++) {
        copy = position;
        Playout playout;
        playout.play_to_end(copy, true, false, nullptr, ownership);
        task_wins += playout.score_fraction > 0.0f ? 1.0f : playout.score_fraction == 0.0f ? 0.5f : 0.0f;
        task_scores += playout.score;
    }
    atomic_add(wins, task_wins);
    atomic_add(scores, task_scores);
}
