// Expansion of a tree node by the policy network: the stages, the filter and the merge of priors.
#include <algorithm>
#include <array>
#include <mutex>

#include "board/FastState.h"
#include "gtp/Settings.h"
#include "network/Network.h"
#include "search/UCTTreeNode.h"

namespace {

// Moves a policy merge may add as new children: the most probable ones.
constexpr size_t POLICY_NEW_CHILDREN = 35;
// Stages 0..7, one per symmetry.
constexpr int POLICY_STAGES = 8;

}  // namespace

// Claims the next policy stage under the lock, then evaluates the network without it, so that
// selection at this node is not held up. The synchronous way takes the mean evaluation and merges
// it before returning; the other hands the node and stage to the network.
void UCTTreeNode::expand_by_policy(std::atomic<int32_t>& node_counter, const FastState& position,
                                   bool synchronous, const OutOfTime& out_of_time) {
    int stage = 0;
    {
        std::lock_guard<SpinLock> guard(lock);
        if (synchronous && policy_expanded) {
            return;
        }
        // Stage 0 needs no visits and each later one a further step: with a step of 100, stage 3
        // waits for 300 visits. The cast makes the product 64 bits wide.
        if (policy_stage >= POLICY_STAGES
            || visits.load() < static_cast<int64_t>(Settings::policy_reexpand_step) * policy_stage) {
            return;
        }
        if (!Network::may_start_policy_stage() || policy_pending) {
            return;
        }
        // The claim stays until link_policy_children clears it, so stages are merged one at a time
        // and the running mean stays right.
        policy_pending = true;
        stage = policy_stage;
    }
    Network& network = Network::get_instance();
    if (synchronous) {
        apply_policy(node_counter, position, network.evaluate_policy_mean(position, out_of_time), true);
    } else {
        network.evaluate_policy_stage(node_counter, position, *this, stage);
    }
}

// Takes the list by value, as it filters it in place before the merge.
void UCTTreeNode::apply_policy(std::atomic<int32_t>& node_counter, const FastState& position,
                               std::vector<ScoredMove> moves, bool synchronous) {
    const int color = position.get_to_move();
    const int ko = position.get_ko_square();
    std::erase_if(moves, [&](const ScoredMove& entry) {
        return entry.vertex == ko || is_own_eye(position, entry.vertex) || position.is_suicide(entry.vertex, color);
    });
    // The pass joins after the filter, whose tests need a board point. Its prior of 0 puts it
    // behind every move with a positive probability.
    moves.push_back({0.0f, PASS});
    link_policy_children(node_counter, position, moves, synchronous);
}

// Updates the priors of children that already exist and adds the most probable missing ones.
// Existing children keep their statistics, and those not in the list keep their prior.
void UCTTreeNode::link_policy_children(std::atomic<int32_t>& node_counter, const FastState& position,
                                       std::span<ScoredMove> moves, bool synchronous) {
    std::sort(moves.begin(), moves.end());
    const int policy_visits = Settings::policy_expand_visits;
    const int pattern_visits = Settings::pattern_expand_visits;
    const int stones = position.total_stones[BLACK] + position.total_stones[WHITE];
    // With 50 moves this is 15: entries 0 to 14 can only update a child, entries 15 to 49 may also
    // create one.
    const size_t first_new = moves.size() > POLICY_NEW_CHILDREN ? moves.size() - POLICY_NEW_CHILDREN : 0;

    // The children by move (PASS at 0), so the merge walks the child list once. Kept per
    // thread and cleared before the lock is released.
    thread_local std::array<UCTTreeNode*, MAX_SQUARES + 1> child_of{};

    std::lock_guard<SpinLock> guard(lock);
    for (UCTTreeNode* child = first_child; child != nullptr; child = child->next_sibling) {
        child_of[static_cast<size_t>(child->move + 1)] = child;
    }
    // At stage 0 the existing priors come from the prior model, not from the network, so they are
    // replaced, not averaged.
    const bool replace = synchronous || policy_stage == 0;
    const float share = 1.0f / static_cast<float>(policy_stage + 1);
    int32_t linked = 0;
    for (size_t i = 0; i < moves.size(); i++) {
        const ScoredMove& entry = moves[i];
        UCTTreeNode* const existing = child_of[static_cast<size_t>(entry.vertex + 1)];
        if (existing != nullptr) {
            // The running mean over the stages merged so far.
            existing->prior = replace ? entry.score : (1.0f - share) * existing->prior + share * entry.score;
        } else if (i >= first_new) {
            auto* child = new UCTTreeNode(
                entry.vertex, entry.score, stones,
                expand_thresholds(position, entry.vertex, pattern_visits, policy_visits, false));
            child->next_sibling = first_child;
            first_child = child;
            linked++;
        }
    }
    // The table outlives the call and the thread's next merge may be for another node, so a slot
    // left set would point to a child of the wrong parent.
    for (UCTTreeNode* child = first_child; child != nullptr; child = child->next_sibling) {
        child_of[static_cast<size_t>(child->move + 1)] = nullptr;
    }
    node_counter.fetch_add(linked);
    // Needs the lock, still held here. The new priors and the children added at the head have
    // broken the descending order on which the cutoff in select_child relies.
    sort_children_by_prior();
    expanded.exchange(true);
    policy_expanded = true;
    policy_pending = false;
    // A synchronous merge jumps past the last stage, so expand_by_policy starts no further one for
    // this node.
    policy_stage = synchronous ? POLICY_STAGES : policy_stage + 1;
}
