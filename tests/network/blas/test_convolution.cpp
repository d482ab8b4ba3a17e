#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "network/NetworkSymmetry.h"
#include "network/blas/Convolution.h"

namespace {

constexpr int N = NETWORK_BOARD_SIZE;
constexpr int POINTS = NETWORK_POINTS;

// Planes whose every value tells its plane and point apart: 1 + plane * 1000 + index.
std::vector<float> numbered_planes(int planes) {
    std::vector<float> input(static_cast<size_t>(planes) * POINTS);
    for (size_t i = 0; i < input.size(); i++) {
        input[i] = 1.0f + static_cast<float>(i / POINTS) * 1000.0f + static_cast<float>(i % POINTS);
    }
    return input;
}

float at(const std::vector<float>& planes, int c, int x, int y) {
    return planes[static_cast<size_t>(c * POINTS + y * N + x)];
}

TEST(Im2col, ThreeByThreeCornerRowIsTheShiftedPlaneWithZeroPadding) {
    const std::vector<float> input = numbered_planes(2);
    std::vector<float> columns(2 * 9 * POINTS, -1.0f);
    im2col(3, 2, input.data(), columns.data());
    for (int y = 0; y < N; y++) {
        for (int x = 0; x < N; x++) {
            // Row of plane 0, ky 0, kx 0: the point below and to the left.
            const float corner = columns[static_cast<size_t>(y * N + x)];
            EXPECT_EQ(corner, (x == 0 || y == 0) ? 0.0f : at(input, 0, x - 1, y - 1)) << x << "," << y;
            // The centre row (ky 1, kx 1) is the plane itself; plane 1's centre row likewise.
            EXPECT_EQ(columns[static_cast<size_t>(4 * POINTS + y * N + x)], at(input, 0, x, y));
            EXPECT_EQ(columns[static_cast<size_t>((9 + 4) * POINTS + y * N + x)], at(input, 1, x, y));
            // ky 2, kx 2: the point above and to the right.
            EXPECT_EQ(columns[static_cast<size_t>(8 * POINTS + y * N + x)],
                      (x == N - 1 || y == N - 1) ? 0.0f : at(input, 0, x + 1, y + 1));
        }
    }
}

TEST(Im2col, FiveByFivePadsByTwo) {
    const std::vector<float> input = numbered_planes(1);
    std::vector<float> columns(25 * POINTS, -1.0f);
    im2col(5, 1, input.data(), columns.data());
    for (int kx = 0; kx < 5; kx++) {
        // ky 0 reads two rows down: nothing for output rows 0 and 1.
        for (int x = 0; x < N; x++) {
            EXPECT_EQ(columns[static_cast<size_t>(kx * POINTS + 0 * N + x)], 0.0f);
            EXPECT_EQ(columns[static_cast<size_t>(kx * POINTS + 1 * N + x)], 0.0f);
        }
    }
    // ky 4, kx 0 at (5, 7) reads (3, 9); at (1, 7) it falls off the left edge.
    EXPECT_EQ(columns[static_cast<size_t>(20 * POINTS + 7 * N + 5)], at(input, 0, 3, 9));
    EXPECT_EQ(columns[static_cast<size_t>(20 * POINTS + 7 * N + 1)], 0.0f);
    // Every entry is written: none keeps the -1 it was filled with.
    for (float value : columns) {
        EXPECT_NE(value, -1.0f);
    }
}

TEST(Convolve, ComputesTheCorrelationWithBiasAndElu) {
    // One input plane holding a single 1 at (4, 6); a 3x3 filter whose weights are 1..9.
    std::vector<float> input(POINTS, 0.0f);
    input[6 * N + 4] = 1.0f;
    std::vector<float> weights(9);
    for (int i = 0; i < 9; i++) {
        weights[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    }
    const std::vector<float> biases = {-1.0f};
    std::vector<float> output(POINTS, 99.0f);
    convolve(3, 1, 1, input.data(), weights.data(), biases.data(), output.data());
    // Output (x, y) sees the input at (x + kx - 1, y + ky - 1): the 1 meets weight [ky][kx] at
    // (4 - kx + 1, 6 - ky + 1). Elsewhere the sum is the bias alone, -1, and ELU(-1) = e^-1 - 1.
    for (int y = 0; y < N; y++) {
        for (int x = 0; x < N; x++) {
            const int kx = 4 - x + 1;
            const int ky = 6 - y + 1;
            const bool hit = kx >= 0 && kx < 3 && ky >= 0 && ky < 3;
            const float expected = hit ? weights[static_cast<size_t>(ky * 3 + kx)] - 1.0f
                                       : static_cast<float>(std::exp(-1.0)) - 1.0f;
            EXPECT_FLOAT_EQ(output[static_cast<size_t>(y * N + x)], expected) << x << "," << y;
        }
    }
    // Weight [0][0] = 1 plus the bias -1 gives exactly 0, which ELU keeps at 0.
    EXPECT_EQ(output[static_cast<size_t>(7 * N + 5)], 0.0f);
}

}  // namespace
