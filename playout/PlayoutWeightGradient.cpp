// Log-likelihood gradients of the playout weights from recorded decisions.
#include "playout/PlayoutWeightGradient.h"

#include <cmath>

#include "board/BoardConstants.h"
#include "playout/MoveCandidate.h"

using playout_code::FEATURE_COUNT;
using playout_code::PATTERN_COUNT;

PlayoutWeightGradient playout_weight_gradient;

void PlayoutWeightGradient::clear() {
    features.fill(0.0f);
    patterns.fill(0.0f);
}

namespace {

bool is_pass(const MoveCandidate& candidate) {
    return (candidate.flags & CandidateFlag::PASS) != 0;
}

// The terms of one decision: the probability mass of each feature flag, and of each pattern
// among the candidates that are not passes. Only the patterns listed are set in the scratch
// sums, so a decision costs time in proportion to its candidates.
class DecisionTerms {
public:
    // The per-pattern sums live on the heap: in thread-local storage they would take 140 KB
    // of every thread's stack.
    DecisionTerms() : pattern_mass(PATTERN_COUNT, 0.0f), seen(PATTERN_COUNT, 0) {}

    // False when the candidates carry no usable total weight (none, or a weight that is not a
    // finite positive number): such a decision has no probabilities and contributes nothing.
    bool form(const PlayoutDecision& decision) {
        float total = 0.0f;
        for (const MoveCandidate& candidate : decision.candidates) {
            total += candidate.weight;
        }
        if (!(total > 0.0f) || !std::isfinite(total)) {
            return false;
        }
        feature_mass.fill(0.0f);
        listed.clear();
        for (const MoveCandidate& candidate : decision.candidates) {
            const float p = candidate.weight / total;
            for (int b = 0; b < FEATURE_COUNT; ++b) {
                if ((candidate.flags >> b) & 1u) {
                    feature_mass[b] += p;
                }
            }
            if (is_pass(candidate)) {
                continue;
            }
            const auto k = static_cast<std::size_t>(candidate.pattern);
            if (seen[k] == 0) {
                seen[k] = 1;
                pattern_mass[k] = 0.0f;
                listed.push_back(candidate.pattern);
            }
            pattern_mass[k] += p;
        }
        for (const std::int32_t k : listed) {
            seen[static_cast<std::size_t>(k)] = 0;
        }
        chosen = decision.chosen;
        return true;
    }

    // t_b - E_b: the chosen move's flag bit b minus the probability mass of flag b.
    float feature_term(int b) const {
        const float target = ((chosen.flags >> b) & 1u) ? 1.0f : 0.0f;
        return target - feature_mass[b];
    }

    // Applies add(k, tau_k - P_k) to every listed pattern k, in the order first met.
    template <typename Add>
    void for_each_pattern_term(Add add) const {
        for (const std::int32_t k : listed) {
            const float target = (!is_pass(chosen) && chosen.pattern == k) ? 1.0f : 0.0f;
            add(static_cast<std::size_t>(k), target - pattern_mass[static_cast<std::size_t>(k)]);
        }
    }

private:
    std::array<float, FEATURE_COUNT> feature_mass{};
    std::vector<float> pattern_mass;
    std::vector<std::uint8_t> seen;
    std::vector<std::int32_t> listed;
    MoveCandidate chosen{};
};

// One per training thread, made on its first use and kept from call to call.
DecisionTerms& decision_terms() {
    thread_local DecisionTerms terms;
    return terms;
}

}  // namespace

void accumulate_rl_gradient(PlayoutWeightGradient& gradient, const std::vector<PlayoutDecision>& decisions,
                            std::int32_t playouts, float baseline, bool black_won) {
    if (decisions.empty()) {
        return;
    }
    const float result = black_won ? 1.0f : 0.0f;
    const float d = result - baseline;
    const float s = 1.0f / (static_cast<float>(playouts) * static_cast<float>(decisions.size()));
    DecisionTerms& terms = decision_terms();
    std::array<float, FEATURE_COUNT> feature_sums{};
    for (const PlayoutDecision& decision : decisions) {
        if (!terms.form(decision)) {
            continue;
        }
        terms.for_each_pattern_term([&](std::size_t k, float term) { gradient.patterns[k] += term * s * d; });
        for (int b = 0; b < FEATURE_COUNT; ++b) {
            feature_sums[b] += terms.feature_term(b) * d;
        }
    }
    for (int b = 0; b < FEATURE_COUNT; ++b) {
        gradient.features[b] += feature_sums[b] * s;
    }
}

void accumulate_sl_gradient(PlayoutWeightGradient& gradient, const std::vector<PlayoutDecision>& decisions,
                            std::int32_t& correct, std::int32_t& total) {
    if (decisions.empty()) {
        return;
    }
    const float s = 1.0f / static_cast<float>(decisions.size());
    DecisionTerms& terms = decision_terms();
    std::array<float, FEATURE_COUNT> feature_sums{};
    for (const PlayoutDecision& decision : decisions) {
        float best_weight = 0.0f;
        int favourite = PASS;
        for (const MoveCandidate& candidate : decision.candidates) {
            if (candidate.weight > best_weight) {
                best_weight = candidate.weight;
                favourite = candidate.vertex;
            }
        }
        if (favourite == decision.chosen.vertex) {
            ++correct;
        }
        ++total;
        if (!terms.form(decision)) {
            continue;
        }
        terms.for_each_pattern_term([&](std::size_t k, float term) { gradient.patterns[k] += term * s; });
        for (int b = 0; b < FEATURE_COUNT; ++b) {
            feature_sums[b] += terms.feature_term(b);
        }
    }
    for (int b = 0; b < FEATURE_COUNT; ++b) {
        gradient.features[b] += s * feature_sums[b];
    }
}
