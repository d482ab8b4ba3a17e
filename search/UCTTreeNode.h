// One node of the Monte-Carlo search tree that all search threads share: statistics, expansion, children.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "board/BoardConstants.h"
#include "search/OutOfTime.h"
#include "search/ScoredMove.h"
#include "search/SpinLock.h"

class Board;
class FastState;
class HistoryState;
class Playout;

// The node of the move that leads to it. Every node but the root is created by an expansion of its
// parent and owned by the parent's child list; destroying a node frees its whole subtree.
//
// Concurrency: the statistics (visits, black_wins, the AMAF pair, value_sum, value_count) change
// by atomic additions without the lock and are read as atomic snapshots; `lock` guards the child
// list, the expansion flags, stages and thresholds, the value flags and the children's priors.
// `expanded` may be read without the lock: it is published after the children are linked.
//
// The counters are 64-bit so that a search left pondering for days does not wrap them.
class UCTTreeNode {
public:
    // Expansion thresholds of a new child (visits past which it is expanded).
    struct ExpandThresholds {
        int pattern;
        int policy;
    };

    // A root: move -1, prior 0, both thresholds 1, `stones` black plus white stones on the board.
    explicit UCTTreeNode(int stones);
    // A child for `vertex` (or PASS) created in a position holding `stones` stones.
    UCTTreeNode(int vertex, float prior_score, int stones, ExpandThresholds thresholds);
    // Frees the subtree.
    ~UCTTreeNode();

    UCTTreeNode(const UCTTreeNode&) = delete;
    UCTTreeNode& operator=(const UCTTreeNode&) = delete;

    // ---- Expansion ----

    // Expands the node by the prior model once, on the first call that gets there: scores every
    // empty point of `position` (the node's position) that is no ko point, own eye or suicide,
    // and the pass (scored only with `score_pass`, else 0), then links the best of them. Does
    // nothing when already expanded or after two consecutive passes. The scoring runs without
    // the lock; other threads calling meanwhile return at once.
    void expand_by_patterns(std::atomic<int32_t>& node_counter, const FastState& position,
                            bool score_pass, bool use_nets);
    // Links one child for each of the best entries of `moves` by (score, vertex): 35 of them, or
    // Settings::nets_max_children with `use_nets`. Sorts `moves` in place. The children run from
    // the best entry to the worst; `node_counter` grows by their number. An empty list links
    // nothing and leaves the node unexpanded.
    void link_pattern_children(std::atomic<int32_t>& node_counter, const FastState& position,
                               std::span<ScoredMove> moves, bool use_nets);
    // One policy-network stage of the node, when its stage, visits and pending flag allow it:
    // synchronous, the mean over the eight symmetries merged at once (stage 8 afterwards; does
    // nothing on a node already policy-expanded), over fewer when `out_of_time` says so
    // between them (Network::evaluate_policy_mean); otherwise the one-symmetry evaluation of
    // the node's stage, handed to the back end. The evaluation runs without the lock.
    void expand_by_policy(std::atomic<int32_t>& node_counter, const FastState& position, bool synchronous,
                          const OutOfTime& out_of_time = nullptr);
    // Drops the ko point, own eyes and suicides of the side to move from `moves` (probability,
    // vertex), appends the pass at 0 and merges them into the children. Any thread.
    void apply_policy(std::atomic<int32_t>& node_counter, const FastState& position,
                      std::vector<ScoredMove> moves, bool synchronous);
    // The merge: existing children take the probability (a running mean over the stages after
    // the first, staged merge), the 35 most probable moves that are no child yet become children;
    // then the children are sorted by prior and the stage advances. Sorts `moves`; takes the lock.
    void link_policy_children(std::atomic<int32_t>& node_counter, const FastState& position,
                              std::span<ScoredMove> moves, bool synchronous);
    // The one value-network evaluation of the node, on the first call that gets there; the result
    // (Black's view) goes into value_sum and value_count. Call only with networks in use.
    void evaluate_value_once(const FastState& position);

    // Thresholds of a new child for `vertex` in `position` (the parent's, side to move as "own"):
    // `pattern_visits` and `policy_visits`, divided by 3 next to an opponent string with at most
    // two liberties, by 2 next to an own string with two liberties (only with `own_two_rule`, and
    // overriding the first case), by 3 next to an own string in atari. A pass keeps both.
    static ExpandThresholds expand_thresholds(const Board& position, int vertex, int pattern_visits,
                                              int policy_visits, bool own_two_rule);
    // Whether the empty point is an own eye of the side to move: all four neighbours own stones or
    // border, and the diagonals hold at most one opponent stone inside the board, none on the edge.
    static bool is_own_eye(const Board& position, int vertex);

    // ---- Deletion ----

    // Frees every descendant; the child list is empty afterwards. Takes the node's lock.
    void delete_children();
    // Unlinks and frees every child, the pass excepted, whose move for the side to move of
    // `position` (the node's position) recreates a position of its ko-hash history. Called on the
    // root before any other thread uses the tree. May remove every child: see has_children.
    void remove_superko_children(const HistoryState& position);
    // Whether the child list holds a child: false for an unexpanded node and for a root all of
    // whose children were removed. Takes the lock.
    bool has_children();

    // ---- Selection and backup ----

    // The child to descend into for `color` (the side to move here), or nullptr when no valid
    // child is admitted. Takes the lock for the walk.
    UCTTreeNode* select_child(int color, bool use_nets);
    // Backs one simulation's result into the node; `color` is the side to move here. The value
    // result of the record is added only with `carry`. Takes no lock.
    void add_result(const Playout& result, int color, bool carry);
    // All-moves-as-first update of the children whose move `color` played first in the playout.
    // Takes the lock.
    void add_amaf_results(const Playout& result, int color);
    // Win rate for `color`: the playout rate blended with the value-network mean by stone count;
    // 0 without visits.
    float mixed_winrate(int color) const;
    // Reorders the child list best first for `color` (by visits; by win rate among children with
    // many visits). Takes the lock; allocates a list of the children.
    void rank_children(int color);
    // Relinks the children in descending order of prior. The caller holds the lock.
    void sort_children_by_prior();

    // ---- Data (in this order) ----

    std::atomic<bool> expanded{false};
    UCTTreeNode* first_child = nullptr;
    UCTTreeNode* next_sibling = nullptr;
    int move = -1;  // PASS for a pass child; -1 at the root
    std::atomic<double> black_wins{0.0};
    std::atomic<int64_t> visits{0};
    // For the player who made the node's move; starts as 10 wins in 20 visits.
    std::atomic<double> amaf_wins{10.0};
    std::atomic<int64_t> amaf_visits{20};
    float prior = 0.0f;
    bool value_taken = false;  // the node's own value result has been handed up once
    std::atomic<double> value_sum{0.0};
    std::atomic<int64_t> value_count{0};
    int stone_count = 0;  // stones of the position in which the node was created
    bool value_requested = false;
    std::atomic<bool> valid{true};  // cleared when the move repeats a position during the search
    int pattern_expand_threshold = 1;
    bool pattern_expanding = false;
    bool policy_expanded = false;
    int policy_expand_threshold = 1;
    int policy_stage = 0;  // policy evaluations merged, 0..8
    bool policy_pending = false;
    SpinLock lock;
};

// The random term of selection, from the calling thread's generator: 0 below 6 threads, uniform
// in [0, 0.0025) for 6 to 11 threads and in [0, 0.04) from 12.
float selection_noise();

// The value-network rate `vn` and the playout rate `mc` blended by the number of stones: the
// network's weight runs from Settings::value_mix_start on an empty board to
// Settings::value_mix_end at 200 stones and stays there.
float blend_winrates(int stones, float vn, float mc);

// One child as the ranking saw it when it started.
struct ChildRankEntry {
    UCTTreeNode* child;
    int64_t visits;
    float rate;  // mixed win rate for the ranking colour, 0 without visits
};

// Whether x ranks before y; `most_visits` is the largest visit count of the ranked children.
// Unvisited children rank last, among themselves by prior; visited ones by visits, except that
// two with more than Settings::policy_expand_visits visits and more than half of the largest
// count go by win rate. Not transitive in general.
bool child_ranks_before(const ChildRankEntry& x, const ChildRankEntry& y, int64_t most_visits);
