// A node of the capture prover's AND/OR proof-number tree: its numbers, evaluation, expansion, descent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/BoardConstants.h"

class HistoryState;

// The number of a node that cannot be shown; no proof or disproof number exceeds it.
constexpr int32_t PROOF_INFINITY = 10000000;

// The iterations a nested search may spend on a node evaluated with `budget` (the size of the outer
// tree so far): budget / (1 + e^((450000 - budget) / 60000)), worked out in single precision. It is
// 0 until the budget is about 1800 and half the budget at 450000.
int nested_budget(int budget);

// The proof number is the effort still needed to show that the group survives, the disproof number
// the effort to show that it is captured. A node is an OR node when the group's owner is to move in
// its position, an AND node when the attacker is.
//
// A node owns its children, which are made all at once by its expansion and never added to, so the
// parent pointers stay valid. A node is moved only while it has no children (as its parent's
// expansion builds the list); copying is not allowed.
class ProofNode {
public:
    explicit ProofNode(ProofNode* parent_node = nullptr, int node_move = PASS);
    ProofNode(const ProofNode&) = delete;
    ProofNode& operator=(const ProofNode&) = delete;
    ProofNode(ProofNode&&) noexcept = default;
    ProofNode& operator=(ProofNode&&) = delete;
    ~ProofNode();

    int32_t get_proof() const { return proof; }
    int32_t get_disproof() const { return disproof; }
    int get_move() const { return move; }
    bool is_expanded() const { return expanded; }
    bool has_children() const { return !children.empty(); }
    std::size_t child_count() const { return children.size(); }
    ProofNode& get_child(std::size_t index) { return children[index]; }
    const ProofNode& get_child(std::size_t index) const { return children[index]; }
    bool is_solved() const { return proof == 0 || disproof == 0; }

    // Sets the initial numbers once; later calls do nothing. `state` is the parent's position (the
    // node's own `node_move` not played on it; PASS for a root) and `group_point` a stone of the
    // group of `group_color` at the root. With a budget from about 1800 up, an undecided node takes
    // the numbers of a nested search of nested_budget(budget) iterations on a copy of `state`.
    void evaluate(const HistoryState& state, int node_move, int group_color, int group_point, int budget);
    // Makes and evaluates the children of this node, whose own position is `state`: one per legal,
    // non-repeating point near the group and its weak neighbours, in ascending vertex order, and a
    // pass child last when fewer than three were made. Returns the number of children.
    int expand(const HistoryState& state, int group_color, int group_point, int budget);
    // The first node below this one that is not expanded, following best_child; the moves of the
    // path are played on `state`, which must be this node's position. `is_or` is this node's kind.
    ProofNode* most_proving(HistoryState& state, bool is_or);
    // Recomputes every expanded node from `node` up to the root from its children; `is_or` is the
    // kind of `node`. Sums saturate at PROOF_INFINITY.
    static void propagate(ProofNode* node, bool is_or);
    // The first child whose proof (OR) or disproof (AND) number equals this node's. Precondition:
    // the node has children.
    ProofNode& best_child(bool is_or);
    const ProofNode& best_child(bool is_or) const;
    // Frees the whole subtree below this node without recursion, so any depth is safe, and without
    // allocating.
    void free_children();

private:
    // The candidate points of an expansion, sorted and unique (empty and occupied alike).
    static std::vector<int> candidate_points(const HistoryState& state, int group_point);
    void recompute(bool is_or);
    std::size_t best_child_index(bool is_or) const;

    ProofNode* parent;
    std::vector<ProofNode> children;
    int32_t proof = 1;
    int32_t disproof = 1;
    int move;
    bool evaluated = false;
    bool expanded = false;
};
