// The optimizer step of the playout weights: the first steps worked out by hand, the decay, the bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "playout/PlayoutOptimizer.h"
#include "tests/playout/PlayoutTrainingFixtures.h"

namespace {

using playout_code::FEATURE_COUNT;
using playout_code::PATTERN_COUNT;

// Weights of its own, every one 1.0, and a fresh optimizer state.
struct OptimizerBench {
    PlayoutWeightGradient gradient;
    PlayoutOptimizerState state;
    std::array<float, FEATURE_COUNT> features{};
    std::array<float, PATTERN_COUNT> patterns{};

    OptimizerBench() {
        features.fill(1.0f);
        patterns.fill(1.0f);
    }
    void step(float target, float estimate) {
        update_playout_weights(gradient, state, features, patterns, target, estimate);
    }
};

// At the first step c1 = 10 and c2 = 1000: a weight with a gradient entry moves by
// 0.002 x 10 x 0.19 = 0.0038 in log space per unit of d, in the direction of its entry's sign.
struct FirstStepCase {
    float weight;
    float g;
    float target;
    float estimate;
    float expected_log;  // log of the weight after the step
};

class FirstOptimizerStep : public ::testing::TestWithParam<FirstStepCase> {};

TEST_P(FirstOptimizerStep, MovesByTheBiasCorrectedStep) {
    const FirstStepCase c = GetParam();
    OptimizerBench bench;
    bench.features[3] = c.weight;
    bench.gradient.features[3] = c.g;
    bench.patterns[23517] = c.weight;
    bench.gradient.patterns[23517] = c.g;
    bench.step(c.target, c.estimate);
    EXPECT_NEAR(std::log(bench.features[3]), c.expected_log, 2e-6);
    EXPECT_NEAR(std::log(bench.patterns[23517]), c.expected_log, 2e-6);
    EXPECT_EQ(bench.state.step_count, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstOptimizerStep,
    ::testing::Values(FirstStepCase{1.0f, 0.25f, 1.0f, 0.0f, 0.0038f},         // up, d = 1
                      FirstStepCase{1.0f, -4.0f, 1.0f, 0.0f, -0.0038f},        // down, any size of g
                      FirstStepCase{1.0f, 0.25f, 0.0f, 0.5f, -0.0019f},        // d = -0.5 reverses and halves
                      FirstStepCase{1.0f, 0.0f, 1.0f, 0.0f, 0.0f},             // no gradient, weight 1: no decay
                      FirstStepCase{1000.0f, 0.0f, 1.0f, 0.0f, 6.90775390f},   // decay 1 - 2e-7 on log 1000
                      FirstStepCase{1000.0f, 0.5f, 0.0f, 1.0f, 6.90775390f - 0.0038f}));

TEST(PlayoutOptimizer, TheSecondStepUsesTheNesterovMoment) {
    // m = 0.19 g and v = 0.001999 g^2 after two steps of the same g; c1 = 1 / 0.19 and
    // c2 = 1 / 0.001999: u = 0.002 x (0.9 x 0.19 + 0.1) / 0.19 = 0.0028526 per unit of d.
    OptimizerBench bench;
    bench.gradient.features[0] = 0.5f;
    bench.step(1.0f, 0.0f);
    bench.step(1.0f, 0.0f);
    EXPECT_NEAR(std::log(bench.features[0]), 0.0038f + 0.0028526f, 3e-6);
    EXPECT_EQ(bench.state.step_count, 2);
    // The complements 1 - 0.9 and 1 - 0.999 are single-precision values.
    EXPECT_NEAR(bench.state.feature_first[0], 0.095f, 1e-7);
    EXPECT_NEAR(bench.state.feature_second[0], 0.25f * 0.001999f, 2e-8);
}

TEST(PlayoutOptimizer, WithoutDifferenceTheWeightsStayWhileTheMomentsAdvance) {
    OptimizerBench bench;
    bench.features[5] = 0.123456f;
    bench.patterns[17] = 4567.25f;
    bench.gradient.features[5] = 1.0f;
    bench.gradient.patterns[17] = -2.0f;
    const auto features = bench.features;
    const auto patterns = bench.patterns;
    bench.step(0.5f, 0.5f);
    EXPECT_EQ(bench.features, features);
    EXPECT_EQ(bench.patterns, patterns);
    EXPECT_EQ(bench.state.step_count, 1);
    EXPECT_NEAR(bench.state.feature_first[5], 0.1f, 1e-7);
    EXPECT_NEAR(bench.state.pattern_second[17], 0.004f, 1e-7);
}

TEST(PlayoutOptimizer, WeightsStayWithinTheirBounds) {
    OptimizerBench bench;
    bench.features[0] = MAX_PLAYOUT_WEIGHT;
    bench.gradient.features[0] = 1.0f;
    bench.features[1] = MIN_PLAYOUT_WEIGHT;
    bench.gradient.features[1] = -1.0f;
    bench.gradient.features[2] = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 20; ++i) {
        bench.step(1.0f, 0.0f);
    }
    EXPECT_EQ(bench.features[0], MAX_PLAYOUT_WEIGHT);
    EXPECT_EQ(bench.features[1], MIN_PLAYOUT_WEIGHT);
    // A result that is not a number becomes the lower bound.
    EXPECT_EQ(bench.features[2], MIN_PLAYOUT_WEIGHT);
    for (float w : bench.features) {
        EXPECT_GE(w, MIN_PLAYOUT_WEIGHT);
        EXPECT_LE(w, MAX_PLAYOUT_WEIGHT);
    }
}

using LiveOptimizer = LiveWeightsTest;

TEST_F(LiveOptimizer, TheLiveStepMovesTheLiveWeightsWithTheTrainersGradient) {
    reset_playout_weights();
    for (float w : playout_feature_weights) {
        ASSERT_EQ(w, 1.0f);
    }
    for (float w : playout_pattern_weights) {
        ASSERT_EQ(w, 1.0f);
    }
    const std::int32_t steps = playout_optimizer_state.step_count;
    playout_weight_gradient.patterns[23515] = 1.0f;
    update_playout_weights(1.0f, 0.0f);
    EXPECT_EQ(playout_optimizer_state.step_count, steps + 1);
    EXPECT_GT(playout_pattern_weights[23515], 1.0f);
    EXPECT_EQ(playout_pattern_weights[0], 1.0f);
    EXPECT_EQ(playout_weight_gradient.patterns[23515], 1.0f);  // read, not cleared
}

}  // namespace
