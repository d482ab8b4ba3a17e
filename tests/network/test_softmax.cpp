/*
 * Checks that softmax turns scores into shares that sum to one, with temperature dividing score
 * differences, and stays finite for large scores.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "network/Network.h"

namespace {

TEST(Softmax, EqualInputsShareEvenly) {
    const std::array<float, 4> input = {0.3f, 0.3f, 0.3f, 0.3f};
    std::array<float, 4> output{};
    softmax(input, output, 0.75f);
    for (float p : output) {
        EXPECT_FLOAT_EQ(p, 0.25f);
    }
}

TEST(Softmax, TemperatureSetsTheRatioOfTwoProbabilities) {
    const std::array<float, 3> input = {1.0f, 0.0f, -0.5f};
    std::array<float, 3> output{};
    softmax(input, output, 0.75f);
    // Only the score gap counts: 1.0 over temperature 0.75 gives a ratio of exp(1.333), about
    // 3.79.
    EXPECT_NEAR(output[0] / output[1], std::exp(1.0 / 0.75), 1e-5);
    EXPECT_NEAR(output[1] / output[2], std::exp(0.5 / 0.75), 1e-5);
    EXPECT_NEAR(output[0] + output[1] + output[2], 1.0f, 1e-6);
}

// exp(1000 / 0.75) overflows a float, so the shares must depend on differences between scores,
// which subtracting 1000 leaves unchanged.
TEST(Softmax, LargeInputsGiveWhatTheSameInputsLessAThousandGive) {
    const std::array<float, 3> large = {1000.0f, 1001.5f, 999.25f};
    const std::array<float, 3> small = {0.0f, 1.5f, -0.75f};
    std::array<float, 3> from_large{};
    std::array<float, 3> from_small{};
    softmax(large, from_large, 0.75f);
    softmax(small, from_small, 0.75f);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_TRUE(std::isfinite(from_large[i]));
        EXPECT_NEAR(from_large[i], from_small[i], 1e-6);
    }
}

TEST(Softmax, ReadsOnlyAsManyInputsAsItWrites) {
    const std::array<float, 3> input = {0.0f, 0.0f, 50.0f};
    std::array<float, 2> output{};
    // The output's size sets the count; including the 50 would leave both shares near zero.
    softmax(input, output, 1.0f);
    EXPECT_FLOAT_EQ(output[0], 0.5f);
    EXPECT_FLOAT_EQ(output[1], 0.5f);
}

}  // namespace
