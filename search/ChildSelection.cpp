// Choosing the child a simulation descends into, backing results up, win rates and the ranking of children.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "board/RandomSource.h"
#include "gtp/Settings.h"
#include "playout/Playout.h"
#include "search/AtomicAdd.h"
#include "search/SideRate.h"
#include "search/UCTTreeNode.h"

namespace {

// Children weighed at a node whose priors come from the policy network.
constexpr int POLICY_WIDTH = 35;
// What an unvisited child of a prior-model node is worth before its prior and AMAF terms.
constexpr double UNVISITED_PATTERN_VALUE = 1.1;
// Share of the score fraction added to a win (or subtracted from a loss).
constexpr double SCORE_BONUS = 0.05;

// How many children a prior-model node weighs: 2, widening with the log of its visits.
int progressive_width(int64_t visits) {
    if (visits <= 0) {
        return 2;
    }
    // The width stays at 2 until about e^3, roughly 20 visits, because the logarithm is below 3
    // before that. At 1000 visits it is (6.91 - 3) * 3 + 2 = 13.7, cut to 13.
    const double width = (std::log(static_cast<double>(visits)) - 3.0) * 3.0 + 2.0;
    return std::max(2, static_cast<int>(width));
}

}  // namespace

// A small random amount added to each child's value, so that many threads descending at once do
// not all pick the same child. With fewer than 6 threads it is exactly 0 and no random number is
// drawn.
float selection_noise() {
    const int threads = Settings::threads;
    if (threads < 6) {
        return 0.0f;
    }
    // From a 64-bit draw the shift leaves 24 bits, which a float holds exactly. Scaled, the noise
    // stays below 0.0025 for 6 to 11 threads and below 0.04 from 12 threads on.
    const auto top_bits = static_cast<float>(RandomSource::thread_instance().next() >> 40);
    return top_bits * (threads < 12 ? 1.490116e-10f : 2.384186e-09f);
}

// Mixes the value network's rate and the playout rate with weights that slide linearly from the
// start setting on an empty board to the end setting at 200 stones. At 100 stones f is 0.5,
// halfway between the two. Both rates must be for the same colour.
float blend_winrates(int stones, float vn, float mc) {
    const float start = Settings::value_mix_start;
    const float end = Settings::value_mix_end;
    const float late = (1.0f - end) * mc + end * vn;
    if (stones > 200) {
        return late;
    }
    const float f = static_cast<float>(stones) * 0.005f;
    return late * f + (1.0f - f) * ((1.0f - start) * mc + start * vn);
}

// Reads only atomics and takes no lock, so select_child and rank_children can call it on children
// while they hold the parent's lock. A node without visits gives 0, which is no estimate; callers
// test the visits first.
float UCTTreeNode::mixed_winrate(int color) const {
    const int64_t n = visits.load();
    if (n == 0) {
        return 0.0f;
    }
    const float mc = rate_for(color, static_cast<float>(black_wins.load() / static_cast<double>(n)));
    const int64_t values = value_count.load();
    if (values == 0) {
        return mc;
    }
    const float vn = rate_for(color, static_cast<float>(value_sum.load() / static_cast<double>(values)));
    return blend_winrates(stone_count, vn, mc);
}

// Scores the children for `color`, the side to move here, and returns the best, or nullptr when
// none is valid. Nodes with policy priors use a formula driven by the prior, the others mix a
// win-rate bound with AMAF. The lock is held throughout, so that the list cannot be relinked
// during the two walks.
UCTTreeNode* UCTTreeNode::select_child(int color, bool use_nets) {
    std::lock_guard<SpinLock> guard(lock);

    const int width = policy_expanded ? POLICY_WIDTH
                      : use_nets      ? Settings::nets_max_children
                                      : progressive_width(visits.load());
    // Starting at 1 keeps the logarithm at 0 and the divisor nonzero when no child has visits yet.
    int64_t total = 1;
    UCTTreeNode* first_valid = nullptr;
    int counted = 0;
    for (UCTTreeNode* child = first_child; child != nullptr && counted < width;
         child = child->next_sibling) {
        // Invalid children use up none of the width, here or in the second loop, so both loops
        // weigh the same leading valid children.
        if (child->valid.load()) {
            first_valid = first_valid != nullptr ? first_valid : child;
            total += child->visits.load();
            counted++;
        }
    }
    const auto n = static_cast<float>(total);
    // With a total of 100, t is 4.6, u is 0.21 and r is 10.
    const float t = std::log(n);
    const float u = total > 1 ? std::sqrt(t / n) : 0.0f;
    const float r = std::sqrt(n);

    float first_prior = 0.0f;
    float prior_width = 0.0f;
    if (policy_expanded && first_valid != nullptr) {
        first_prior = first_valid->prior;
        prior_width = Settings::prior_width_slope * t + Settings::prior_width_base;
    }

    double best = -1000.0;
    UCTTreeNode* chosen = nullptr;
    int walked = 0;
    for (UCTTreeNode* child = first_child; child != nullptr && walked < width;
         child = child->next_sibling) {
        if (!child->valid.load()) {
            continue;
        }
        walked++;
        const float p = child->prior;
        const int64_t k = child->visits.load();
        const float w = child->mixed_winrate(color);
        double value;
        if (policy_expanded) {
            // The list must be in descending prior order here: the first child under the cutoff
            // ends the walk for all behind it. With a first prior of 0.5 and a width of 10,
            // children below 0.05 are left out. A positive first prior also stops a zero prior
            // before the division below.
            if (p * prior_width < first_prior) {
                break;
            }
            const float z = selection_noise();
            const float penalty = Settings::prior_penalty / p;
            if (k > 0) {
                value = w + z - penalty * u + r / static_cast<float>(k + 1) * (p * Settings::puct_coefficient);
            } else {
                // With no visits below this node u is 0 and would cancel the penalty, so the full
                // penalty is used and low priors still count against a child.
                value = Settings::unvisited_value + z - penalty * (total > 1 ? u : 1.0f)
                        + p * r * Settings::puct_coefficient;
            }
        } else {
            double l;
            double g;
            if (k > 0) {
                const auto kf = static_cast<float>(k);
                l = w + selection_noise() + Settings::uct_coefficient * std::sqrt(t / kf);
                g = Settings::prior_coefficient * p / kf;
            } else {
                l = UNVISITED_PATTERN_VALUE;
                g = Settings::prior_coefficient * p;
            }
            // Beta is 1 for an unvisited child and falls with the log of its visits, reaching 0
            // when that log equals the setting. The child's own results thus gradually replace
            // AMAF and prior; the maximum keeps the weight from turning negative.
            const double beta =
                std::max(0.0, 1.0 - std::log(static_cast<double>(k + 1)) / Settings::rave_equivalence);
            // No change of side is needed: a child's AMAF pair is already counted for the player
            // who moves into it, which is `color`.
            const double amaf = child->amaf_wins.load() / static_cast<double>(child->amaf_visits.load());
            value = (1.0 - beta) * l + beta * (amaf + std::sqrt(g));
        }
        // The strict comparison leaves a tie with the earlier child.
        if (value > best) {
            chosen = child;
        }
        best = std::max(best, value);
    }
    return chosen;
}

// Records one playout in this node without taking the lock; each counter is atomic by itself.
// `color` is the side to move at this node.
void UCTTreeNode::add_result(const Playout& result, int color, bool carry) {
    const double s = result.score_fraction;
    visits.fetch_add(1);
    amaf_visits.fetch_add(1);
    // Sums are kept from black's view. A score fraction of 0.2 adds 1.01 and one of -0.2 adds
    // -0.01, so a mean can lie slightly outside 0 to 1.
    const double win = s > 0.0 ? 1.0 + SCORE_BONUS * s : s == 0.0 ? 0.5 : SCORE_BONUS * s;
    atomic_add(black_wins, win);
    // The node's own AMAF pair belongs to the player who made its move, the opponent of `color`;
    // a jigo adds nothing to it.
    if (color == WHITE && s > 0.0) {
        atomic_add(amaf_wins, 1.0 + SCORE_BONUS * s);
    } else if (color == BLACK && s < 0.0) {
        // The fraction is negative here, so subtracting it makes the bonus positive, as in the
        // branch above.
        atomic_add(amaf_wins, 1.0 - SCORE_BONUS * s);
    }
    if (carry && result.has_value) {
        // The sum is raised before the count, so a reader that finds a nonzero count also finds
        // the matching value in the sum.
        atomic_add(value_sum, static_cast<double>(result.value));
        value_count.fetch_add(1);
    }
}

// Credits the children whose move `color` played first on that point at some time in the playout,
// whether or not the simulation went through them. A lost playout adds only the visit.
void UCTTreeNode::add_amaf_results(const Playout& result, int color) {
    const double s = result.score_fraction;
    const bool won = color == BLACK ? s > 0.0 : s < 0.0;
    const auto& played_first = result.first_moves[color];
    std::lock_guard<SpinLock> guard(lock);
    for (UCTTreeNode* child = first_child; child != nullptr; child = child->next_sibling) {
        // PASS is tested first because it is no board point and cannot index the table.
        if (child->move == PASS || !played_first[child->move]) {
            continue;
        }
        child->amaf_visits.fetch_add(1);
        if (won) {
            atomic_add(child->amaf_wins, 1.0 + SCORE_BONUS * std::abs(s));
        } else if (s == 0.0) {
            atomic_add(child->amaf_wins, 0.5);
        }
    }
}

// Visited children come before unvisited ones, which go by prior. Win rate decides only between
// two children that both exceed the visit setting and half of the highest count; otherwise visits
// decide. With a highest count of 1000 and a setting below 600, a child with 600 visits at 55%
// goes before one with 1000 at 52%, while one with 450 cannot.
bool child_ranks_before(const ChildRankEntry& x, const ChildRankEntry& y, int64_t most_visits) {
    if (x.visits == 0) {
        return y.visits == 0 && x.child->prior > y.child->prior;
    }
    if (y.visits == 0) {
        return true;
    }
    const int64_t many = Settings::policy_expand_visits;
    if (x.visits > many && y.visits > many && 2 * x.visits > most_visits && 2 * y.visits > most_visits
        && x.rate != y.rate) {
        return x.rate > y.rate;
    }
    return x.visits > y.visits;
}

// Relinks the existing children, best first, without creating or freeing any. The new order
// follows visits and rates, not priors, so principal_variation sorts by prior again when it is
// done.
void UCTTreeNode::rank_children(int color) {
    std::lock_guard<SpinLock> guard(lock);
    // Scratch kept per thread; filled from the last child to the first.
    thread_local std::vector<ChildRankEntry> entries;
    entries.clear();
    for (UCTTreeNode* child = first_child; child != nullptr; child = child->next_sibling) {
        const int64_t k = child->visits.load();
        // Visits and rate are copied once, so playouts arriving meanwhile cannot change the keys
        // during the sort.
        entries.push_back({child, k, k > 0 ? child->mixed_winrate(color) : 0.0f});
    }
    // The sort below is stable, so children that tie end up in the reverse of their former order.
    std::reverse(entries.begin(), entries.end());
    int64_t most_visits = 0;
    for (const ChildRankEntry& entry : entries) {
        most_visits = std::max(most_visits, entry.visits);
    }
    // Insertion sort: stable, and well defined although the comparator is not transitive.
    for (size_t i = 1; i < entries.size(); i++) {
        const ChildRankEntry moving = entries[i];
        size_t j = i;
        while (j > 0 && child_ranks_before(moving, entries[j - 1], most_visits)) {
            entries[j] = entries[j - 1];
            j--;
        }
        entries[j] = moving;
    }
    first_child = nullptr;
    // Going from the worst entry to the best and inserting each at the head leaves the best child
    // first.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        entry->child->next_sibling = first_child;
        first_child = entry->child;
    }
}
