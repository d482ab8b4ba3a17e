// One search over one game position: the tree, its stop rules, the move choice and the search reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "board/GameClock.h"
#include "playout/Playout.h"
#include "search/UCTTreeNode.h"

class GameState;
class HistoryState;

// Flags of search_move and pick_move, combinable.
constexpr int MOVE_AVOID_PASS = 1;  // play on while a move other than the pass remains
constexpr int MOVE_NO_RESIGN = 2;

// Simulations per second after `centis` centiseconds, as the closing line of a search reports
// them: playouts x 100 / (centis + 1), in 64 bits so that no count of a long search wraps.
int64_t playouts_per_second(int64_t playouts, int32_t centis);

// A tree lives for exactly one search_move or one ponder and is then deleted by its creator; only
// the transposition table carries statistics to the next search.
//
// The calling thread and Settings::threads - 1 pool tasks simulate on the tree at once. When
// search_move or ponder returns (normally or by an exception), every task has finished, so the
// caller may delete the tree at once.
class UCTTree {
public:
    // Builds the root over `game` and writes the per-search settings (pattern expansion visits,
    // UCT, RAVE and prior coefficients) for its board size. `game` must outlive the tree and is
    // left unchanged by the search except for its side to move and its clock.
    explicit UCTTree(GameState& game);

    UCTTree(const UCTTree&) = delete;
    UCTTree& operator=(const UCTTree&) = delete;

    // Searches for `color` within its clock's budget, cut to `budget_limit` centiseconds, and
    // the playout limit; `color` becomes the side to move of the game (with the position hash
    // updated to match). Returns a vertex, PASS or RESIGN. A library move is returned at once
    // while the game is young. The budget bounds the whole move: the root's evaluation takes
    // no further symmetry, and no simulation starts a network evaluation, that would end past
    // it, so a device too slow for it gives a move from what there was time for (the root
    // takes one symmetry of each network whatever the time).
    int search_move(int color, int flags, int32_t budget_limit = INT32_MAX);
    // Searches for the side to move until command_waiting reports input; no clock, no move.
    // Prints the statistics of what it searched at the end unless `report` is false.
    void ponder(bool report = true);

    // One simulation from `node`, whose position `position` is; plays on `position` down the
    // descent. Returns the record of the leaf's playout as backed up. Any thread.
    Playout run_simulation(HistoryState& position, UCTTreeNode& node);

    // ---- Move choice and reports ----

    // Whether the statistics already decide the move: the best child's confidence interval lies
    // above the second's, or its rate is extreme. Ranks the root's children.
    bool allow_early_exit();
    // The very-early exit for a dominant policy prior: whether the search may try it at all
    // (decided once after the root expansion) and the test itself (tried once).
    bool very_early_exit_possible();
    bool very_early_exit();
    // The move for the side to move under the pass and resignation rules. Call after the
    // workers have stopped, on an expanded root.
    int pick_move(int flags);
    // The best line from `node` (whose position `position` is; changed by the call): each move's
    // coordinate text followed by a blank. Re-sorts each visited node's children by prior.
    std::string principal_variation(HistoryState& position, UCTTreeNode& node);
    // The statistics of the root's best children with their lines, and the summary of the root.
    void print_child_stats();
    // The progress line: root visits, win rate and the best line.
    void print_search_summary();

    // ---- Counters ----

    UCTTreeNode& get_root() { return root; }
    int32_t node_count() const { return nodes.load(); }
    int64_t playout_count() const { return playouts.load(); }
    bool uses_nets() const { return use_nets; }

private:
    // The simulation loop of the calling thread of search_move; returns when a stop rule fires.
    void search_until_stopped(int32_t budget, ClockStamp start, bool try_very_early);
    // The shared stop tests of all threads: the running flag and the playout limit.
    bool keep_simulating() const;
    // Whether the move's budget is spent, or would be `ahead` centiseconds from now (never
    // while pondering).
    bool out_of_time(int32_t ahead = 0) const;
    // Playouts from the position, into `result`, when the descent ends at `node`'s level.
    void play_out(HistoryState& position, Playout& result);

    friend class UCTWorker;

    GameState& state;
    UCTTreeNode root;
    std::atomic<int32_t> nodes{0};
    // Simulations of this search; 64-bit, since pondering may run for days.
    std::atomic<int64_t> playouts{0};
    std::atomic<bool> running{false};
    int64_t max_playouts;
    bool use_nets;
    // The start and budget (centiseconds) of search_move; no budget for pondering.
    ClockStamp search_start;
    int32_t search_budget = INT32_MAX;
    // The longest one-symmetry pass of each network while the root was evaluated: no
    // simulation starts one that would not end within the budget. Set before any worker runs.
    int32_t value_pass_centis = 0;
    int32_t policy_pass_centis = 0;
};
