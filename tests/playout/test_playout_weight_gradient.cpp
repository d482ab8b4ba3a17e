// The gradients of the playout weights from recorded decisions, against values worked out by hand.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "playout/PlayoutWeightGradient.h"
#include "tests/playout/PlayoutTrainingFixtures.h"

namespace {

using playout_code::FEATURE_COUNT;
using playout_code::PATTERN_COUNT;
using Sparse = std::map<int, float>;

// Every entry of the gradient: those named with their value, all others 0.
void expect_gradient(const PlayoutWeightGradient& gradient, const Sparse& features, const Sparse& patterns,
                     const std::string& name) {
    for (int b = 0; b < FEATURE_COUNT; ++b) {
        const auto it = features.find(b);
        EXPECT_FLOAT_EQ(gradient.features[b], it == features.end() ? 0.0f : it->second) << name << ", feature " << b;
    }
    for (int k = 0; k < PATTERN_COUNT; ++k) {
        const auto it = patterns.find(k);
        if (it == patterns.end()) {
            ASSERT_EQ(gradient.patterns[k], 0.0f) << name << ", pattern " << k;
        } else {
            EXPECT_FLOAT_EQ(gradient.patterns[k], it->second) << name << ", pattern " << k;
        }
    }
}

// Weights 1, 3 and 4 (p = 1/8, 3/8, 1/2); the pass is chosen. The pass candidate's pattern
// field names pattern 5 too, which must not count: a pass has no pattern.
PlayoutDecision chosen_pass() {
    return decision({candidate(100, CandidateFlag::NEAR_LAST_MOVE, 5, 1.0f),
                     candidate(101, CandidateFlag::RANDOM, 7, 3.0f), pass_candidate(4.0f, 5)},
                    2);
}

// The chosen move is alone in its decision.
PlayoutDecision only_candidate() {
    return decision({candidate(100, CandidateFlag::NEAR_LAST_MOVE | CandidateFlag::SAVES_1, 9, 2.5f)}, 0);
}

// Two candidates share pattern 3 (p = 1/4 each); the heavier capture (p = 1/2) is the favourite
// but the first one is chosen.
PlayoutDecision shared_pattern() {
    return decision({candidate(100, CandidateFlag::NEAR_LAST_MOVE, 3, 1.0f),
                     candidate(101, CandidateFlag::NEAR_LAST_MOVE, 3, 1.0f),
                     candidate(102, CandidateFlag::CAPTURES_1, 4, 2.0f)},
                    0);
}

PlayoutDecision equal_weights(std::size_t chosen) {
    return decision({candidate(100, CandidateFlag::NEAR_LAST_MOVE, 1, 2.0f),
                     candidate(101, CandidateFlag::NEAR_LAST_MOVE, 2, 2.0f)},
                    chosen);
}

struct SupervisedCase {
    const char* name;
    std::vector<PlayoutDecision> decisions;
    Sparse features;
    Sparse patterns;
    int correct;
    int total;
};

std::vector<SupervisedCase> supervised_cases() {
    return {
        {"no decisions", {}, {}, {}, 0, 0},
        // A chosen pass pulls every pattern down and feature 0 up by 1 - E_0; the pass was also
        // the heaviest candidate.
        {"a chosen pass", {chosen_pass()}, {{0, 0.5f}, {2, -0.125f}, {8, -0.375f}}, {{5, -0.125f}, {7, -0.375f}}, 1, 1},
        // p = 1 equals the target in every term.
        {"the only candidate chosen", {only_candidate()}, {}, {}, 1, 1},
        {"a shared pattern", {shared_pattern()}, {{2, 0.5f}, {16, -0.5f}}, {{3, 0.5f}, {4, -0.5f}}, 0, 1},
        {"equal weights, the earlier chosen", {equal_weights(0)}, {}, {{1, 0.5f}, {2, -0.5f}}, 1, 1},
        {"equal weights, the later chosen", {equal_weights(1)}, {}, {{1, -0.5f}, {2, 0.5f}}, 0, 1},
        // Averaged over the game's two decisions.
        {"two decisions", {shared_pattern(), only_candidate()}, {{2, 0.25f}, {16, -0.25f}}, {{3, 0.25f}, {4, -0.25f}}, 1, 2},
    };
}

TEST(SupervisedGradient, MatchesTheHandWorkedTerms) {
    for (const SupervisedCase& c : supervised_cases()) {
        PlayoutWeightGradient gradient;
        std::int32_t correct = 0;
        std::int32_t total = 0;
        accumulate_sl_gradient(gradient, c.decisions, correct, total);
        expect_gradient(gradient, c.features, c.patterns, c.name);
        EXPECT_EQ(correct, c.correct) << c.name;
        EXPECT_EQ(total, c.total) << c.name;
    }
}

TEST(SupervisedGradient, AddsToTheGradientAndTheCounters) {
    PlayoutWeightGradient gradient;
    gradient.patterns[3] = 1.0f;
    gradient.features[16] = 2.0f;
    std::int32_t correct = 5;
    std::int32_t total = 7;
    accumulate_sl_gradient(gradient, {shared_pattern()}, correct, total);
    expect_gradient(gradient, {{2, 0.5f}, {16, 1.5f}}, {{3, 1.5f}, {4, -0.5f}}, "added");
    EXPECT_EQ(correct, 5);
    EXPECT_EQ(total, 8);
}

// The playout's moves averaged (2 decisions) over 4 playouts, times d = result - baseline.
struct ReinforcementCase {
    bool black_won;
    float baseline;
    float d;
};

class ReinforcementGradient : public ::testing::TestWithParam<ReinforcementCase> {};

TEST_P(ReinforcementGradient, ScalesTheTermsByResultMinusBaseline) {
    const auto [black_won, baseline, d] = GetParam();
    const float s = 1.0f / 8.0f;
    // White's decision is credited with black's result like black's.
    std::vector<PlayoutDecision> decisions = {shared_pattern(), chosen_pass()};
    decisions[1].black_moved = 0;
    PlayoutWeightGradient gradient;
    accumulate_rl_gradient(gradient, decisions, 4, baseline, black_won);
    expect_gradient(gradient,
                    {{0, 0.5f * s * d}, {2, (0.5f - 0.125f) * s * d}, {8, -0.375f * s * d}, {16, -0.5f * s * d}},
                    {{3, 0.5f * s * d}, {4, -0.5f * s * d}, {5, -0.125f * s * d}, {7, -0.375f * s * d}},
                    "reinforcement");
}

INSTANTIATE_TEST_SUITE_P(Results, ReinforcementGradient,
                         ::testing::Values(ReinforcementCase{true, 0.25f, 0.75f},
                                           ReinforcementCase{false, 0.25f, -0.25f},
                                           ReinforcementCase{true, 1.0f, 0.0f},
                                           ReinforcementCase{false, 0.0f, 0.0f}));

TEST(ReinforcementGradient, NoDecisionsChangeNothing) {
    PlayoutWeightGradient gradient;
    gradient.features[4] = 3.0f;
    accumulate_rl_gradient(gradient, {}, 512, 0.5f, true);
    expect_gradient(gradient, {{4, 3.0f}}, {}, "empty");
}

TEST(PlayoutWeightGradient, ADecisionWithoutWeightAddsNoNumberThatIsNot) {
    // Weights that underflowed to 0 give no probabilities: the decision is counted but adds
    // nothing, so no NaN reaches the optimizer's moments.
    const PlayoutDecision weightless = decision({candidate(100, CandidateFlag::RANDOM, 3, 0.0f), pass_candidate(0.0f)}, 0);
    PlayoutWeightGradient gradient;
    std::int32_t correct = 0;
    std::int32_t total = 0;
    accumulate_sl_gradient(gradient, {weightless}, correct, total);
    accumulate_rl_gradient(gradient, {weightless}, 1, 0.0f, true);
    expect_gradient(gradient, {}, {}, "weightless");
    EXPECT_EQ(total, 1);
}

}  // namespace
