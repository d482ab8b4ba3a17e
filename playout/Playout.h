// One simulation played to the end and scored, and the jobs built from many of them.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <vector>

#include "board/BoardConstants.h"
#include "playout/OwnershipStats.h"
#include "playout/PlayoutDecision.h"

class FastState;
class GameState;

// The result record of one simulation. A fresh record is cleared; play_to_end fills the finished
// flag, the scores and the first-move sets and leaves the value fields to the tree.
class Playout {
public:
    bool finished = false;
    float score_fraction = 0.0f;  // score / (N x N)
    float score = 0.0f;           // black's view: black's area - white's area - komi - handicap
    bool has_value = false;       // a value-network result travels with the record
    float value = 0.0f;           // that result, black's view
    // Per colour (BLACK, WHITE), the points it played first among the first 30 moves.
    std::array<std::bitset<MAX_SQUARES>, 2> first_moves{};

    // Plays `position` to the end with the playout policy (the position is changed), scores it
    // and adds its ownership to `ownership` (the process-wide OwnershipStats unless given). The
    // game ends after 2 passes in a row (4 with `more_passes`) or at 2 x N x N moves, or, with
    // `stop_when_decided`, as soon as the stone lead reaches N x N / 3. The decisions are appended to `recorder` when one is given.
    // Allocates nothing once the position's scratch lists have grown.
    void play_to_end(FastState& position, bool more_passes, bool stop_when_decided,
                     std::vector<PlayoutDecision>* recorder,
                     OwnershipStats& ownership = OwnershipStats::get_instance());

    // The win rate of the side to move over about n playouts on copies of `position`, spread
    // over the thread pool (the caller waits); the mean score, black's view, goes to `score_out`.
    // Runs Settings::threads tasks of ceil(n / threads) playouts each (at least one). Called from
    // outside the pool only: a pool task that waited for other tasks could wait forever.
    static float mc_owner(const FastState& position, int n, float* score_out = nullptr);
    // One task of mc_owner: k playouts on the calling thread, their wins (a tie counts half) and
    // scores added to the shared sums once at the end, their ownership to `ownership`.
    static void mc_owner_task(int k, const FastState& position, std::atomic<float>& wins,
                              std::atomic<float>& scores,
                              OwnershipStats& ownership = OwnershipStats::get_instance());

    // 200000 playout games over the thread pool from copies of `game`, timed; reports games per
    // second and per thread, the mean length and the mean score through log_printf. Called from
    // outside the pool only. OwnershipStats is not touched.
    static void do_playout_benchmark(const GameState& game);
    // One task of the benchmark: k games, the first from the game's position, the others from
    // the empty board; their lengths and scores added to the shared sums once at the end.
    static void benchmark_task(int k, const GameState& game, std::atomic<float>& lengths,
                               std::atomic<float>& scores);
};
