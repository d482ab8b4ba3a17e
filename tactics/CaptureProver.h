// The capture prover: a proof-number search, per group on the board, of whether it can be captured.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "board/HistoryState.h"
#include "tactics/ProofNode.h"

// Works on its own copy of a position and reports through log_printf. A result line with proof 0
// says the group survives every attack the search considered; one with disproof 0, that it can
// be captured. The tree of the current group lives until the next group's search or the end of
// the prover; it is freed on every way out, exceptions included.
class CaptureProver {
public:
    // Expansions of one group's search at most (one per iteration); an unsolved one reports 5000.
    static constexpr int MAX_ITERATIONS = 4999;

    // Copies the position with its hash histories, so that the game's positions count for superko.
    explicit CaptureProver(const HistoryState& state);

    // Searches every group of two or more stones in column order; strings linked to a group
    // already searched are not searched again ("Marking ... as seen").
    void scan_board();
    // One search of at most MAX_ITERATIONS expansions for the group whose string holds the point,
    // logging "Scanning group", a progress line at most about once a second and the result line.
    // The result is in the log; returns 0.
    int prove_group(int group_point);
    // A nested search on this prover's position: at most `budget` expansions, every evaluation
    // without a nested budget of its own. Returns the root's (proof, disproof).
    std::pair<int32_t, int32_t> sub_search(int group_point, int budget);
    // The moves of the best line from `tree` (searched for this prover's group), each followed by
    // a blank, "pass" for a pass; `state` supplies only the board size and the side to move at the
    // tree's root. Plays nothing.
    std::string principal_line(const HistoryState& state, const ProofNode& tree) const;

    // The current group's tree; null before the first search.
    const ProofNode* get_root() const { return root.get(); }

private:
    // A new tree for the group, its root evaluated on the root state without a nested budget.
    void start_tree(int group_point);
    // One iteration: replays the most-proving path on the work state, expands its leaf with
    // `budget` and propagates. Returns the number of children made.
    int search_iteration(int group_point, int budget);
    bool owner_to_move(const HistoryState& state) const { return state.get_to_move() == group_color; }

    HistoryState root_state;
    HistoryState work_state;
    int32_t group_color = BLACK;
    std::unique_ptr<ProofNode> root;
};
