#include "tactics/ProofNode.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "board/HistoryState.h"
#include "tactics/CaptureProver.h"

int nested_budget(int budget) {
    const float exponent = static_cast<float>(450000 - budget) * 1.6666667e-5f;
    const auto power =
        static_cast<float>(std::pow(static_cast<double>(2.7182817f), static_cast<double>(exponent)));
    return static_cast<int>((1.0f / (power + 1.0f)) * static_cast<float>(budget));
}

ProofNode::ProofNode(ProofNode* parent_node, int node_move) : parent(parent_node), move(node_move) {}

ProofNode::~ProofNode() {
    free_children();
}

void ProofNode::evaluate(const HistoryState& state, int node_move, int group_color, int group_point,
                         int budget) {
    if (evaluated) {
        return;
    }
    evaluated = true;
    const int string = state.get_string_id(group_point);
    if (state.get_passes() >= 2) {
        proof = 0;
        disproof = PROOF_INFINITY;
        return;
    }
    // The point's own colour is its string's whenever it holds a stone, and unlike the string's
    // it can be read when the point is empty.
    if (state.get_color(group_point) != group_color ||
        (node_move != PASS && state.captures_string(node_move, string))) {
        proof = PROOF_INFINITY;
        disproof = 0;
        return;
    }
    const int eyes = state.count_true_eyes(node_move, string);
    if (eyes == 2) {
        proof = 0;
        disproof = PROOF_INFINITY;
        return;
    }
    const int nested = budget > 0 ? nested_budget(budget) : 0;
    if (nested > 0) {
        // A local object: the nested prover and its tree are gone on every way out, exceptions too.
        CaptureProver prover(state);
        std::tie(proof, disproof) = prover.sub_search(string, nested);
        return;
    }
    proof = 2 - eyes;
    disproof = std::max(state.get_liberties(string), 1);
}

std::vector<int> ProofNode::candidate_points(const HistoryState& state, int group_point) {
    const int color = state.get_color(group_point);
    if (color != BLACK && color != WHITE) {
        return {};  // the group is gone: nothing to read around, only the pass child remains
    }
    const std::vector<int> group = state.linked_group_stones(group_point);
    std::vector<int> points = state.add_adjacent_empties(state.add_adjacent_empties(group));
    const std::vector<int> weak = state.weak_neighbor_stones(group);
    const std::vector<int> weaker = state.weak_neighbor_stones(weak);
    for (const std::vector<int>* stones : {&weak, &weaker}) {
        const std::vector<int> around = state.add_adjacent_empties(*stones);
        points.insert(points.end(), around.begin(), around.end());
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

int ProofNode::expand(const HistoryState& state, int group_color, int group_point, int budget) {
    const int to_move = state.get_to_move();
    std::vector<int> moves;
    for (int point : candidate_points(state, group_point)) {
        if (state.get_color(point) == EMPTY && !state.is_suicide(point, to_move) &&
            !state.repeats_position(state.ko_hash_after(to_move, point))) {
            moves.push_back(point);
        }
    }
    if (moves.size() < 3) {
        moves.push_back(PASS);
    }
    // Built in full before it becomes the child list, so no child moves once it is in place.
    std::vector<ProofNode> made;
    made.reserve(moves.size());
    for (int point : moves) {
        made.emplace_back(this, point);
    }
    children = std::move(made);
    for (ProofNode& child : children) {
        child.evaluate(state, child.move, group_color, group_point, budget);
    }
    expanded = true;
    return static_cast<int>(children.size());
}

ProofNode* ProofNode::most_proving(HistoryState& state, bool is_or) {
    ProofNode* node = this;
    while (node->expanded) {
        ProofNode& next = node->best_child(is_or);
        state.play_move(next.move);
        is_or = !is_or;
        node = &next;
    }
    return node;
}

void ProofNode::propagate(ProofNode* node, bool is_or) {
    for (; node != nullptr; node = node->parent, is_or = !is_or) {
        if (node->expanded) {
            node->recompute(is_or);
        }
    }
}

void ProofNode::recompute(bool is_or) {
    // An OR node needs one child shown alive and every child shown captured; an AND node the
    // reverse. The sum is capped at each step, so no count of children can make it wrap.
    int32_t smallest = PROOF_INFINITY;
    int32_t sum = 0;
    for (const ProofNode& child : children) {
        smallest = std::min(smallest, is_or ? child.proof : child.disproof);
        sum = std::min(sum + (is_or ? child.disproof : child.proof), PROOF_INFINITY);
    }
    proof = is_or ? smallest : sum;
    disproof = is_or ? sum : smallest;
}

std::size_t ProofNode::best_child_index(bool is_or) const {
    for (std::size_t i = 0; i < children.size(); i++) {
        if (is_or ? children[i].proof == proof : children[i].disproof == disproof) {
            return i;
        }
    }
    return 0;  // numbers not yet recomputed from the children: the first child stands in
}

ProofNode& ProofNode::best_child(bool is_or) {
    return children[best_child_index(is_or)];
}

const ProofNode& ProofNode::best_child(bool is_or) const {
    return children[best_child_index(is_or)];
}

void ProofNode::free_children() {
    // Post-order walk over the parent pointers: a child list is released only once none of its
    // nodes has children left, so no destructor below recurses and nothing is allocated.
    if (children.empty()) {
        return;
    }
    ProofNode* node = this;
    std::size_t next = 0;
    while (true) {
        std::vector<ProofNode>& list = node->children;
        while (next < list.size() && list[next].children.empty()) {
            next++;
        }
        if (next < list.size()) {
            node = &list[next];
            next = 0;
            continue;
        }
        std::vector<ProofNode>().swap(list);
        if (node == this) {
            return;
        }
        ProofNode* up = node->parent;
        next = static_cast<std::size_t>(node - up->children.data()) + 1;
        node = up;
    }
}
