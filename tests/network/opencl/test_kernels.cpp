// The network kernels on the device against a float64 evaluation of the same layer: convolutions
// of every loading path and row tiling, the merge with its ELU, the inner product, the batch
// normalisation, and a pipeline of several layers.
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "network/opencl/LayerLaunch.h"
#include "network/opencl/NetPipeline.h"
#include "tests/network/opencl/DeviceFixture.h"

namespace {

// The 19 x 19 points of one plane. The loops below use 19 directly, so the two must change
// together.
constexpr int POINTS = 361;

// Both branches meet at 0, since e^0 - 1 = 0, so a sum that rounding pushes across 0 causes no
// jump in the expected value.
double elu(double x) {
    return x > 0.0 ? x : std::exp(x) - 1.0;
}

// A fixed seed makes a run repeatable. Callers give each tensor of a test its own seed, so that
// inputs, weights and biases are not copies of one sequence.
std::vector<float> random_floats(std::size_t count, unsigned seed, float spread = 0.3f) {
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal(0.0f, spread);
    std::vector<float> values(count);
    for (float& value : values) {
        value = normal(generator);
    }
    return values;
}

// The zero-padded cross-correlation plus bias, then ELU.
std::vector<double> convolve_exactly(int filter, int channels, int outputs, const std::vector<float>& in,
                                     const std::vector<float>& weights, const std::vector<float>& biases) {
    std::vector<double> out(static_cast<std::size_t>(outputs) * POINTS);
    // The filter is centred on the output point, which needs an odd size: half is 1 for 3x3 and 2
    // for 5x5.
    const int half = filter / 2;
    for (int o = 0; o < outputs; o++) {
        for (int y = 0; y < 19; y++) {
            for (int x = 0; x < 19; x++) {
                double sum = biases[o];
                for (int c = 0; c < channels; c++) {
                    for (int ky = 0; ky < filter; ky++) {
                        for (int kx = 0; kx < filter; kx++) {
                            const int yy = y + ky - half;
                            const int xx = x + kx - half;
                            // Points off the board are skipped, which is the same as padding with
                            // zeros. Without the test, xx = -1 would read the last point of the
                            // row before.
                            if (yy >= 0 && yy < 19 && xx >= 0 && xx < 19) {
                                // Weights are ordered by output, input channel, filter row and
                                // filter column. With 8 channels and a 3x3 filter, output 1,
                                // channel 2, ky 0, kx 1 is at ((1 * 8 + 2) * 3 + 0) * 3 + 1 = 91.
                                // The cast makes the product and the sum double, so the reference
                                // adds no single-precision error of its own.
                                sum += static_cast<double>(weights[((o * channels + c) * filter + ky) * filter + kx]) *
                                       in[c * POINTS + yy * 19 + xx];
                            }
                        }
                    }
                }
                out[o * POINTS + y * 19 + x] = elu(sum);
            }
        }
    }
    return out;
}

// Runs `pipeline` on `input` (padded to the widest tensor) and returns its output.
std::vector<float> run(const NetPipeline& pipeline, std::vector<float> input) {
    // The input is taken by value, so the caller's vector keeps its size. The added floats are
    // zeros; an input longer than MAX_TENSOR_FLOATS would be cut off.
    input.resize(MAX_TENSOR_FLOATS);
    std::vector<float> output(MAX_TENSOR_FLOATS);
    pipeline.forward(input, output, nullptr, nullptr);
    return output;
}

// Single precision with relaxed math: sums of a few hundred terms agree to about 1e-6.
void expect_near_all(const std::vector<double>& expected, const std::vector<float>& got, const char* what) {
    // The loop follows the size of expected, because got usually comes from run() and has the full
    // tensor length. It must be at least as long as expected.
    double worst = 0.0;
    for (std::size_t i = 0; i < expected.size(); i++) {
        worst = std::max(worst, std::fabs(expected[i] - got[i]));
    }
    EXPECT_LT(worst, 1e-5) << what;
}

struct ConvolutionCase {
    const char* what;
    int filter;
    int channels;
    int outputs;
};

// Base of the device tests. SetUp makes the device ready before a test builds a pipeline, and
// TearDown puts the global row_tiles back to 5, because the tiling test leaves it at 19 and later
// tests would otherwise run with that.
class Kernels : public ::testing::Test {
protected:
    void SetUp() override { device_network(); }
    void TearDown() override { Settings::row_tiles = 5; }

    // Runs one random layer on the device and compares it with convolve_exactly. The seeds are
    // fixed, so calls with equal sizes use the same data, and a difference between two tilings
    // cannot come from the numbers.
    static void check_convolution(const ConvolutionCase& c) {
        const auto in = random_floats(static_cast<std::size_t>(c.channels) * POINTS, 1);
        const auto weights = random_floats(static_cast<std::size_t>(c.outputs) * c.channels * c.filter * c.filter, 2);
        const auto biases = random_floats(static_cast<std::size_t>(c.outputs), 3);
        NetPipeline pipeline;
        pipeline.push_convolve(c.filter, c.channels, c.outputs, weights.data(), biases.data());
        const std::vector<float> got = run(pipeline, in);
        expect_near_all(convolve_exactly(c.filter, c.channels, c.outputs, in, weights, biases), got, c.what);
    }
};

TEST_F(Kernels, ConvolutionsOfEveryLoadingPathMatchTheCrossCorrelation) {
    // Ties the case labels to the group widths they speak of. If the width rule changes, this
    // stops the build, and the cases must be chosen again to reach both ways of loading.
    static_assert(convolve_group_width(48) == 16 && convolve_group_width(64) == 32 && convolve_group_width(8) == 8);
    const ConvolutionCase cases[] = {
        {"5x5, 16 outputs: the first item loads the strip", 5, 8, 16},
        {"5x5, 64 outputs: each item loads a column", 5, 32, 64},
        {"3x3, 8 outputs: the first item loads the strip", 3, 8, 8},
        {"3x3, 48 outputs: groups of 16 still narrow", 3, 24, 48},
        {"3x3, 64 outputs: each item loads a column and caches two rows", 3, 16, 64},
        {"3x3, one output as the policy network ends", 3, 24, 1},
    };
    for (const ConvolutionCase& c : cases) {
        check_convolution(c);
    }
}

TEST_F(Kernels, EveryRowTilingGivesTheSameConvolution) {
    for (int tiles = 1; tiles <= 19; tiles++) {
        // Set before check_convolution builds and runs its pipeline, so that both steps see this
        // tiling.
        Settings::row_tiles = tiles;
        // The labels "wide" and "narrow" repeat for each tiling; the trace adds the tile count to
        // a failure message.
        SCOPED_TRACE(tiles);
        check_convolution({"wide", 3, 8, 32});
        check_convolution({"narrow", 3, 8, 8});
    }
}

// The size is 19 / tiles rounded up: 5 tiles of 3 rows would cover 15 rows, so they need 4. This
// is plain arithmetic and does without the device fixture.
TEST(RowTiles, TheFewestRowsThatCoverTheBoard) {
    EXPECT_EQ(row_tile_size(5), 4);
    EXPECT_EQ(row_tile_size(19), 1);
    EXPECT_EQ(row_tile_size(1), 19);
    EXPECT_EQ(row_tile_size(10), 2);
    EXPECT_EQ(row_tile_size(6), 4);  // the sixth tile would start at row 20
}

TEST_F(Kernels, OneCornerInputReachesOnlyItsNeighbourhood) {
    for (const int filter : {3, 5}) {
        std::vector<float> in(8 * POINTS, 0.0f);
        in[0] = 1.0f;  // channel 0 at (0, 0)
        const std::vector<float> weights(static_cast<std::size_t>(8) * 8 * filter * filter, 0.5f);
        const std::vector<float> biases(8, 0.0f);
        NetPipeline pipeline;
        pipeline.push_convolve(filter, 8, 8, weights.data(), biases.data());
        const std::vector<float> got = run(pipeline, in);
        for (int o = 0; o < 8; o++) {
            for (int y = 0; y < 19; y++) {
                for (int x = 0; x < 19; x++) {
                    // The corner input reaches outputs at most half a filter away: 2x2 points for
                    // 3x3 and 3x3 points for 5x5. There the sum is 1 * 0.5, which ELU leaves as it
                    // is.
                    const bool near = x <= filter / 2 && y <= filter / 2;
                    // Untouched points sum to exactly 0, which takes the exponential branch: 0.
                    EXPECT_FLOAT_EQ(got[o * POINTS + y * 19 + x], near ? 0.5f : 0.0f) << filter << " " << x << "," << y;
                }
            }
        }
    }
}

// A corner sees 4 of the 9 filter points in each of 8 channels, an inner point all 9. ELU turns
// -0.32 into about -0.27 and -0.72 into about -0.51, well clear of both limits.
TEST_F(Kernels, NegativeSumsLieBetweenMinusOneAndZero) {
    const std::vector<float> in(8 * POINTS, 1.0f);
    const std::vector<float> weights(8 * 8 * 9, -0.01f);  // sums from -0.32 (corners) to -0.72
    const std::vector<float> biases(8, 0.0f);
    NetPipeline pipeline;
    pipeline.push_convolve(3, 8, 8, weights.data(), biases.data());
    const std::vector<float> got = run(pipeline, in);
    for (int i = 0; i < 8 * POINTS; i++) {
        EXPECT_GT(got[i], -1.0f);
        EXPECT_LT(got[i], 0.0f);
    }
}

TEST_F(Kernels, InnerProductsAreLinearWithOneOutputOnly) {
    struct Case {
        int inputs;
        int outputs;
    };
    // 361 and 256 inputs leave 9 and 16 to the single steps, 20 leaves 4. (The pass reads back
    // 361 floats per output of the last layer: at most 192 outputs.)
    for (const Case c : {Case{361, 128}, Case{256, 64}, Case{256, 1}, Case{20, 16}, Case{361, 1}}) {
        const auto in = random_floats(static_cast<std::size_t>(c.inputs), 4, 1.0f);
        const auto weights = random_floats(static_cast<std::size_t>(c.outputs) * c.inputs, 5, 1.0f);
        const auto biases = random_floats(static_cast<std::size_t>(c.outputs), 6, 1.0f);
        NetPipeline pipeline;
        pipeline.push_innerproduct(c.inputs, c.outputs, weights.data(), biases.data());
        const std::vector<float> got = run(pipeline, in);
        std::vector<double> expected(static_cast<std::size_t>(c.outputs));
        bool any_negative = false;
        for (int o = 0; o < c.outputs; o++) {
            double sum = biases[o];
            for (int i = 0; i < c.inputs; i++) {
                sum += static_cast<double>(weights[o * c.inputs + i]) * in[i];
            }
            any_negative = any_negative || sum < -1.0;
            // A layer with one output gives the bare sum, while wider layers apply ELU; the
            // reference has to make the same distinction.
            expected[o] = c.outputs > 1 ? elu(sum) : sum;
        }
        EXPECT_TRUE(any_negative || c.outputs == 1) << c.inputs;  // the ELU was exercised
        double worst = 0.0;
        for (int o = 0; o < c.outputs; o++) {
            // The error is relative for values above 1 and absolute below. With 361 products of
            // spread 1, sums have a spread near 19, too large for a fixed 1e-5 in single
            // precision; an expected 20 is allowed 2e-4.
            worst = std::max(worst, std::fabs(expected[o] - got[o]) / std::max(1.0, std::fabs(expected[o])));
        }
        EXPECT_LT(worst, 1e-5) << c.inputs << " -> " << c.outputs;
    }
}

TEST_F(Kernels, BatchNormalisationUsesTheScaledStatistics) {
    const int outputs = 8;
    const auto in = random_floats(static_cast<std::size_t>(outputs) * POINTS, 7, 1.0f);
    const std::vector<float> means = {0.5f, -0.5f, 1.0f, 0.0f, 2.0f, -1.0f, 0.25f, 0.1f};
    const std::vector<float> variances = {1.0f, 2.0f, 0.5f, 4.0f, 1.0f, 0.1f, 3.0f, 1.5f};
    const float scale = 2.0f;
    NetPipeline pipeline;
    // The order is means, variances, then the scale that divides both. The layer is put together
    // by hand, and layers.back() is taken after the three calls, when the layer exists.
    pipeline.add_weights(0, means.size(), means.data());
    pipeline.add_weights(0, variances.size(), variances.data());
    pipeline.add_weights(0, 1, &scale);
    NetLayer& layer = pipeline.layers.back();
    layer.is_batchnorm = true;
    layer.outputs = outputs;
    layer.filter_size = POINTS;
    const std::vector<float> got = run(pipeline, in);
    std::vector<double> expected(static_cast<std::size_t>(outputs) * POINTS);
    for (int o = 0; o < outputs; o++) {
        const double mean = means[o] / scale;
        // For output 0 this gives mean 0.25 and variance 0.50001. Output 5 has the smallest
        // variance, 0.05 after scaling, where the added 0.00001 shifts results by about 1 part in
        // 10000, enough for the comparison to notice if it were left out. Dividing by 2 is exact
        // in floats.
        const double variance = 0.00001 + variances[o] / scale;
        for (int b = 0; b < POINTS; b++) {
            expected[o * POINTS + b] = (in[o * POINTS + b] - mean) / std::sqrt(variance);
        }
    }
    expect_near_all(expected, got, "batchnorm");
}

TEST_F(Kernels, LayersRunInOrderAndRepeatedPassesAgree) {
    const auto in = random_floats(16 * POINTS, 8);
    const auto first = random_floats(32 * 16 * 25, 9, 0.1f);
    const auto second = random_floats(8 * 32 * 9, 10, 0.1f);
    const auto biases = random_floats(32, 11);
    NetPipeline pipeline;
    pipeline.push_convolve(5, 16, 32, first.data(), biases.data());
    // Takes the same biases as the first layer but needs just the first 8 of the 32, one per
    // output.
    pipeline.push_convolve(3, 32, 8, second.data(), biases.data());
    const std::vector<double> middle = convolve_exactly(5, 16, 32, in, first, biases);
    // Rounded to float between the layers, as convolve_exactly takes floats; the same values later
    // serve as input for the odd pipeline.
    const std::vector<float> middle_floats(middle.begin(), middle.end());
    const std::vector<double> expected = convolve_exactly(3, 32, 8, middle_floats, second, biases);
    // Each pass leaves the two activation buffers swapped for the next (two layers: back again,
    // so a third pass starts from the other buffer after an odd pipeline; both must agree).
    NetPipeline odd;
    odd.push_convolve(3, 32, 8, second.data(), biases.data());
    for (int pass = 0; pass < 3; pass++) {
        const std::vector<float> got = run(pipeline, in);
        expect_near_all(expected, std::vector<float>(got.begin(), got.begin() + 8 * POINTS), "two layers");
        // The result is dropped: this pass runs to change which buffer the next two-layer pass
        // starts from.
        run(odd, middle_floats);
    }
}

}  // namespace
