// Both networks on the device against the trainer's float64 evaluation of the same weights, for
// every exported position and symmetry (network/data/*_reference.bin).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/HistoryState.h"
#include "datagen/NetworkReference.h"
#include "network/opencl/DevicePrecision.h"
#include "tests/network/opencl/DeviceFixture.h"

namespace {

std::vector<network_reference::Entry> reference(const std::string& name) {
    return network_reference::read_file(std::string(VANTOK_SOURCE_DIR) + "/network/data/" + name + "_reference.bin");
}

NetworkPlanes planes_of(const network_reference::Entry& entry) {
    return NetworkPlanes(entry.planes.begin(), entry.planes.end());
}

// A position whose empty points are those of plane 0: all the policy pass reads of the state.
// Its stones are all black, so placing them captures nothing.
FastState position_of(const network_reference::Entry& entry) {
    HistoryState state;
    state.new_game(19, 7.5f);
    for (int i = 0; i < network_reference::POINTS; i++) {
        if (!entry.planes[0].test(static_cast<std::size_t>(i))) {
            bool captured = false;
            state.place_stone(BLACK, state.vertex_at(i % 19, i / 19), captured);
        }
    }
    return state;
}

// The policy network is the costly one on a CPU device: one test per position (its eight
// symmetries), so that the four run side by side.
class PolicyReference : public ::testing::TestWithParam<int> {};

TEST_P(PolicyReference, ProbabilitiesFollowTheExactEvaluation) {
    Network& network = device_network();
    const auto entries = reference("policy_opencl");
    ASSERT_EQ(entries.size(), 32u);
    for (std::size_t e = static_cast<std::size_t>(GetParam()) * 8; e < static_cast<std::size_t>(GetParam() + 1) * 8;
         e++) {
        const network_reference::Entry& entry = entries[e];
        const FastState state = position_of(entry);
        const std::vector<ScoredMove> moves = network.forward_policy(state, planes_of(entry), entry.symmetry);
        ASSERT_EQ(moves.size(), entry.planes[0].count()) << e;
        double worst = 0.0;
        for (const ScoredMove& move : moves) {
            const double exact = entry.outputs[network_reference::POLICY_PROBABILITIES + point_index(move.vertex)];
            worst = std::max(worst, std::fabs(move.score - exact) / exact);
        }
        EXPECT_LT(worst, DEVICE_PROBABILITY_TOLERANCE) << "entry " << e << ", symmetry " << entry.symmetry;
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, PolicyReference, ::testing::Range(0, 4));

TEST(ReferenceOutputs, WinChancesFollowTheExactEvaluation) {
    Network& network = device_network();
    const auto entries = reference("value");
    ASSERT_EQ(entries.size(), 32u);
    for (std::size_t e = 0; e < entries.size(); e++) {
        const network_reference::Entry& entry = entries[e];
        const float chance = network.forward_value(planes_of(entry), entry.symmetry);
        // The output before squashing moves the chance by at most half its own error.
        EXPECT_NEAR(chance, entry.outputs[1], DEVICE_VALUE_TOLERANCE) << "entry " << e << ", symmetry "
                                                                      << entry.symmetry;
    }
}

}  // namespace
