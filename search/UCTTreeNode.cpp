#include "search/UCTTreeNode.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "board/HistoryState.h"
#include "network/Network.h"
#include "search/AtomicAdd.h"

UCTTreeNode::UCTTreeNode(int stones) : stone_count(stones) {}

UCTTreeNode::UCTTreeNode(int vertex, float prior_score, int stones, ExpandThresholds thresholds)
    : move(vertex),
      prior(prior_score),
      stone_count(stones),
      pattern_expand_threshold(thresholds.pattern),
      policy_expand_threshold(thresholds.policy) {}

UCTTreeNode::~UCTTreeNode() {
    delete_children();
}

void UCTTreeNode::delete_children() {
    std::lock_guard<SpinLock> guard(lock);
    UCTTreeNode* child = first_child;
    while (child != nullptr) {
        UCTTreeNode* const next = child->next_sibling;
        delete child;  // its destructor frees its own descendants under its lock
        child = next;
    }
    first_child = nullptr;
}

bool UCTTreeNode::has_children() {
    std::lock_guard<SpinLock> guard(lock);
    return first_child != nullptr;
}

namespace {

// Whether the move for the side to move brings back the stones of an earlier position.
bool repeats_earlier_position(const HistoryState& position, int vertex) {
    HistoryState after = position;
    after.play_move(vertex);
    const auto& history = after.ko_hash_history;
    // The last entry is the position this move just made.
    return std::find(history.begin(), history.end() - 1, after.get_ko_hash()) != history.end() - 1;
}

}  // namespace

void UCTTreeNode::remove_superko_children(const HistoryState& position) {
    UCTTreeNode* child = first_child;
    while (child != nullptr) {
        UCTTreeNode* const next = child->next_sibling;
        if (child->move != PASS && repeats_earlier_position(position, child->move)) {
            std::lock_guard<SpinLock> guard(lock);
            UCTTreeNode** link = &first_child;
            while (*link != nullptr && *link != child) {
                link = &(*link)->next_sibling;
            }
            if (*link == child) {
                *link = child->next_sibling;
                delete child;
            }
        }
        child = next;
    }
}

void UCTTreeNode::evaluate_value_once(const FastState& position) {
    if (value_count.load() != 0) {
        return;
    }
    {
        std::lock_guard<SpinLock> guard(lock);
        if (value_requested) {
            return;
        }
        value_requested = true;
    }
    // The evaluation runs without the lock; other threads see value_requested and go on.
    const float to_move_rate = Network::get_instance().evaluate_value(position, SYMMETRY_RANDOM);
    const float black_rate = position.get_to_move() == WHITE ? 1.0f - to_move_rate : to_move_rate;
    std::lock_guard<SpinLock> guard(lock);
    atomic_add(value_sum, static_cast<double>(black_rate));
    value_count.fetch_add(1);
}

void UCTTreeNode::sort_children_by_prior() {
    // Scratch kept per thread, so relinking allocates nothing after the first call.
    thread_local std::vector<UCTTreeNode*> children;
    children.clear();
    for (UCTTreeNode* child = first_child; child != nullptr; child = child->next_sibling) {
        children.push_back(child);
    }
    // Ascending; equal priors by move, which tells the children apart.
    std::sort(children.begin(), children.end(), [](const UCTTreeNode* a, const UCTTreeNode* b) {
        return std::pair(a->prior, a->move) < std::pair(b->prior, b->move);
    });
    first_child = nullptr;
    for (UCTTreeNode* child : children) {
        child->next_sibling = first_child;
        first_child = child;
    }
}
