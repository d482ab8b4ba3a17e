// The decisions at the edges of a search: the early exits and the move choice with its pass and resignation rules.
#include <cmath>
#include <mutex>

#include "board/GameState.h"
#include "board/Logging.h"
#include "search/SideRate.h"
#include "search/UCTTree.h"

namespace {

// A prior that dominates so clearly that the search may end after a fifth of its budget.
constexpr float DOMINANT_PRIOR = 0.6f;
constexpr float DOMINANCE_FACTOR = 10.0f;
// Confidence width of the early exit, in standard deviations of a win rate.
constexpr double EXIT_DEVIATIONS = 3.0;
// Win rates so extreme that the search need not go on.
constexpr double HOPELESS_RATE = 0.1;
constexpr double CERTAIN_RATE = 0.95;
// A pass that the dead-stone playouts win at least this often is played after a pass.
constexpr float PASS_OUT_RATE = 0.66f;
// Resignation: visits the best child needs beyond this, and the rates below which it resigns.
constexpr int64_t RESIGN_VISITS = 90;
constexpr float RESIGN_RATE = 0.1f;
constexpr float RESIGN_RATE_UNCERTAIN = 0.2f;
constexpr float RESIGN_VALUE_RATE = 0.15f;

// The node's playout rate for `color`, not blended with the value network; `unvisited` without
// visits.
float playout_rate(const UCTTreeNode& node, int color, float unvisited) {
    const int64_t visits = node.visits.load();
    if (visits == 0) {
        return unvisited;
    }
    return rate_for(color, static_cast<float>(node.black_wins.load() / static_cast<double>(visits)));
}

// The first two children of the list as it stands, read under the node's lock.
struct BestTwo {
    UCTTreeNode* best;
    UCTTreeNode* second;
};

BestTwo first_two_children(UCTTreeNode& node) {
    std::lock_guard<SpinLock> guard(node.lock);
    UCTTreeNode* const best = node.first_child;
    return {best, best != nullptr ? best->next_sibling : nullptr};
}

// The first child in list order that is not the pass, or nullptr.
UCTTreeNode* first_move_child(UCTTreeNode& node) {
    std::lock_guard<SpinLock> guard(node.lock);
    for (UCTTreeNode* child = node.first_child; child != nullptr; child = child->next_sibling) {
        if (child->move != PASS) {
            return child;
        }
    }
    return nullptr;
}

// Whether a first child with this prior dominates a second one (or none).
bool dominates(float best_prior, bool has_second, float second_prior) {
    return best_prior >= DOMINANT_PRIOR &&
           (!has_second || best_prior > DOMINANCE_FACTOR * second_prior);
}

}  // namespace

bool UCTTree::very_early_exit_possible() {
    if (!use_nets || !root.expanded.load()) {
        return false;
    }
    std::lock_guard<SpinLock> guard(root.lock);
    const UCTTreeNode* const best = root.first_child;
    if (best == nullptr) {
        return false;
    }
    const UCTTreeNode* const second = best->next_sibling;
    return dominates(best->prior, second != nullptr, second != nullptr ? second->prior : 0.0f);
}

bool UCTTree::very_early_exit() {
    root.rank_children(state.get_to_move());
    float best_prior = 0.0f;
    float second_prior = 0.0f;
    bool has_second = false;
    {
        std::lock_guard<SpinLock> guard(root.lock);
        const UCTTreeNode* const best = root.first_child;
        if (best == nullptr) {
            return false;
        }
        best_prior = best->prior;
        has_second = best->next_sibling != nullptr;
        second_prior = has_second ? best->next_sibling->prior : 0.0f;
    }
    if (!dominates(best_prior, has_second, second_prior)) {
        return false;
    }
    log_printf("Allowing very early exit: score: %5.2f%% >> %5.2f%%\n", best_prior * 100.0f,
               second_prior * 100.0f);
    return true;
}

bool UCTTree::allow_early_exit() {
    if (!root.expanded.load()) {
        return false;
    }
    const int color = state.get_to_move();
    root.rank_children(color);
    const auto [best, second] = first_two_children(root);
    if (best == nullptr || best->visits.load() == 0) {
        return false;
    }
    if (second == nullptr || second->visits.load() == 0) {
        return true;
    }
    const double p = best->mixed_winrate(color);
    const double a = static_cast<double>(best->visits.load());
    const double q = second->mixed_winrate(color);
    const double b = static_cast<double>(second->visits.load());
    const double low = p - EXIT_DEVIATIONS * std::sqrt(0.25 / a);
    const double high = q + EXIT_DEVIATIONS * std::sqrt(0.25 / b);
    if (low > high) {
        log_printf("Allowing early exit: low: %f%% > high: %f%%\n", low * 100.0, high * 100.0);
        return true;
    }
    if (p < HOPELESS_RATE || p > CERTAIN_RATE) {
        log_printf("Allowing early exit: score: %f%%\n", p * 100.0);
        return true;
    }
    return false;
}

int UCTTree::pick_move(int flags) {
    const int color = state.get_to_move();
    root.rank_children(color);
    UCTTreeNode* const best = first_two_children(root).best;
    if (best == nullptr) {
        // Every root child repeated an earlier position: the pass is always legal.
        return PASS;
    }
    int move = best->move;
    if (best->visits.load() == 0) {
        return move;
    }
    float rate = playout_rate(*best, color, 1.0f);

    // Whether passing now would leave the colour behind, by the final score with dead stones
    // removed; the dead-stone playouts' win rate for the colour goes to `pass_rate`. The count is
    // of the position after the pass, the one the game ends in: who moves first in the dead-stone
    // playouts decides the fate of a group that either side can take, such as a capturing race.
    auto passing_loses = [&](float* pass_rate) {
        FastState after_pass = state;
        after_pass.play_move(PASS);
        float black_rate = 0.0f;
        const float score = after_pass.final_score(&black_rate, true);
        if (pass_rate != nullptr) {
            *pass_rate = rate_for(color, black_rate);
        }
        return (color == BLACK && score < 0.0f) || (color == WHITE && score > 0.0f);
    };
    // Replaces the pass by the best other move, when there is one.
    auto play_other_move = [&](const char* found_text, const char* none_text) {
        const UCTTreeNode* const other = first_move_child(root);
        if (other == nullptr) {
            log_printf("%s", none_text);
            return;
        }
        log_printf("%s", found_text);
        move = other->move;
        rate = playout_rate(*other, color, 1.0f);
    };

    if ((flags & MOVE_AVOID_PASS) != 0) {
        if (move == PASS) {
            play_other_move("Preferring not to pass.\n", "Pass is the only acceptable move.\n");
        }
    } else if (state.get_last_move() == PASS) {
        float pass_rate = 0.0f;
        if (passing_loses(&pass_rate)) {
            log_printf("Passing loses, I'll play on.\n");
            // A pass now ends the game lost; the search's own favourite may be that very pass.
            if (move == PASS) {
                play_other_move("Avoiding pass because it loses.\n", "No alternative to passing.\n");
            }
        } else if (pass_rate > PASS_OUT_RATE) {
            log_printf("Passing wins (%2.0f%%), I'll pass out.\n", pass_rate * 100.0f);
            move = PASS;
        }
    } else if (move == PASS) {
        if (!passing_loses(nullptr)) {
            log_printf("Passing wins :-)\n");
        } else {
            log_printf("Passing loses :-(\n");
            play_other_move("Avoiding pass because it loses.\n", "No alternative to passing.\n");
        }
    }

    if ((flags & MOVE_NO_RESIGN) == 0 && move != PASS) {
        const int64_t values = best->value_count.load();
        const float value_rate =
            values == 0 ? 0.0f
                        : rate_for(color, static_cast<float>(best->value_sum.load() /
                                                             static_cast<double>(values)));
        const int size = state.get_board_size();
        const bool losing =
            rate < RESIGN_RATE ||
            (rate < RESIGN_RATE_UNCERTAIN && (values == 0 || value_rate < RESIGN_VALUE_RATE));
        if (best->visits.load() > RESIGN_VISITS && losing && state.get_movenum() > size * size / 3) {
            log_printf("Score looks bad. Resigning.\n");
            move = RESIGN;
        }
    }
    return move;
}
