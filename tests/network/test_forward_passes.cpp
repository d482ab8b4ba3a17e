// The forward passes against the trainer's float64 evaluation of the same compiled-in weights,
// for every exported position and symmetry, and the evaluation modes built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "board/GameState.h"
#include "board/HistoryState.h"
#include "datagen/NetworkReference.h"
#include "network/Network.h"
#include "network/NetworkWeights.h"
#include "tests/board/BoardFixtures.h"

namespace {

// Absolute bound for the float results against the exported float64 ones. Chances and
// probabilities lie between 0 and 1, so it is a hundredth of a percentage point.
constexpr double TOLERANCE = 1e-4;
using ReferenceEntry = network_reference::Entry;

std::string data_file(const std::string& name) {
    return std::string(VANTOK_SOURCE_DIR) + "/network/data/" + name;
}

std::vector<ReferenceEntry> read_reference(const std::string& name) {
    return network_reference::read_file(data_file(name));
}

// A 19x19 position whose empty points are those of plane 0 (own stones of plane 1 black,
// opponent stones white): all a policy pass reads of the state.
HistoryState position_of(const NetworkPlanes& planes) {
    // Point i is column i % 19 and row i / 19, so point 41 is x 3, y 2. The captured flag is only
    // an output that place_stone requires; its value is dropped.
    HistoryState state;
    state.new_game(NETWORK_BOARD_SIZE, 7.5f);
    for (int i = 0; i < NETWORK_POINTS; i++) {
        if (!planes[0].test(static_cast<size_t>(i))) {
            bool captured = false;
            const int color = planes[1].test(static_cast<size_t>(i)) ? BLACK : WHITE;
            state.place_stone(color, state.vertex_at(i % NETWORK_BOARD_SIZE, i / NETWORK_BOARD_SIZE), captured);
        }
    }
    return state;
}

// The check file's "key value" lines.
double check_value(const std::string& name, const std::string& key) {
    std::ifstream file(data_file(name));
    std::string word;
    // NAN stays when the file cannot be opened or lacks the key, and since NAN equals nothing, a
    // float comparison with it fails instead of passing by accident. If a key came twice, the last
    // value would win.
    double value = NAN;
    while (file >> word) {
        if (word == key) {
            file >> value;
        }
    }
    return value;
}

// The policy weights differ by backend, so the build's backend name picks the matching data files:
// "opencl" gives "policy_opencl". The value network has one set of files for all backends.
std::string policy_name() {
    return std::string("policy_") + VANTOK_BACKEND;
}

TEST(NetworkWeights, CompiledInArraysMatchTheCheckFiles) {
    for (const auto& [name, layers] : {std::pair{policy_name(), &policy_network_layers()},
                                       std::pair{std::string("value"), &value_network_layers()}}) {
        const std::string check = name + "_check.txt";
        const LayerWeights& first = layers->front();
        const LayerWeights& last = layers->back();
        // One past the last bias. Subtracting the first weight's address gives the total number of
        // floats only because the layers lie in one contiguous block, from the first layer's
        // weights to the last layer's biases.
        const float* end = last.biases + last.shape.outputs;
        EXPECT_EQ(end - first.weights, static_cast<long>(check_value(check, "floats"))) << name;
        EXPECT_FLOAT_EQ(first.weights[0], static_cast<float>(check_value(check, "first_weight"))) << name;
        EXPECT_FLOAT_EQ(last.biases[last.shape.outputs - 1], static_cast<float>(check_value(check, "last_bias")))
            << name;
    }
}

TEST(ForwardPasses, PolicyMatchesTheReferenceForEveryPositionAndSymmetry) {
    const std::vector<ReferenceEntry> entries = read_reference(policy_name() + "_reference.bin");
    ASSERT_FALSE(entries.empty());
    Network& network = Network::get_instance();
    for (size_t e = 0; e < entries.size(); e++) {
        const ReferenceEntry& entry = entries[e];
        // Two numbers per point: the second half, from NETWORK_POINTS on, holds the probabilities
        // compared below.
        ASSERT_EQ(entry.outputs.size(), 2u * NETWORK_POINTS);
        const HistoryState state = position_of(entry.planes);
        const std::vector<ScoredMove> moves = network.forward_policy(state, entry.planes, entry.symmetry);
        ASSERT_EQ(moves.size(), entry.planes[0].count()) << "entry " << e;
        // The moves must come in strictly rising point order, which also rules out duplicates.
        // Starting at -1 lets point 0 be the first.
        int previous = -1;
        for (const ScoredMove& move : moves) {
            const int index = point_index(move.vertex);
            ASSERT_GT(index, previous);
            previous = index;
            const double expected = entry.outputs[static_cast<size_t>(NETWORK_POINTS + index)];
            // The absolute bound alone would let small probabilities be badly wrong. For an
            // expected 0.01 the relative bound is 0.00001, ten times tighter; above 0.1 the
            // absolute bound is the stricter one.
            EXPECT_NEAR(move.score, expected, TOLERANCE) << "entry " << e << " point " << index;
            // Far below the tolerance too, relative to the probability itself.
            EXPECT_NEAR(move.score, expected, 1e-3 * expected) << "entry " << e << " point " << index;
        }
    }
}

TEST(ForwardPasses, ValueMatchesTheReferenceForEveryPositionAndSymmetry) {
    const std::vector<ReferenceEntry> entries = read_reference("value_reference.bin");
    ASSERT_FALSE(entries.empty());
    Network& network = Network::get_instance();
    for (size_t e = 0; e < entries.size(); e++) {
        const ReferenceEntry& entry = entries[e];
        ASSERT_EQ(entry.outputs.size(), 2u);
        const float rate = network.forward_value(entry.planes, entry.symmetry);
        EXPECT_NEAR(rate, entry.outputs[1], TOLERANCE) << "entry " << e;
        // This checks the reference file against itself: outputs[0] is the value before squashing
        // and outputs[1] the win chance made from it, so 0 gives 0.5. Both are float64, hence the
        // much smaller bound.
        EXPECT_NEAR(entry.outputs[1], (std::tanh(entry.outputs[0]) + 1.0) * 0.5, 1e-12);
    }
}

// The first exported position is the empty board, black to move, under symmetries 0 to 7.
class EmptyBoardReference : public testing::Test {
protected:
    void SetUp() override { game.new_game(NETWORK_BOARD_SIZE, 7.5f); }
    GameState game;
};

TEST_F(EmptyBoardReference, PlanesOfTheEmptyBoardAreTheExportedOnes) {
    // The planes are compared as gathered, before any symmetry: an entry stores its symmetry
    // beside the planes, and the forward passes take it as a separate argument.
    NetworkPlanes policy;
    Network::gather_policy_planes(game, policy, nullptr);
    NetworkPlanes value;
    Network::gather_value_planes(game, value);
    EXPECT_EQ(policy, read_reference(policy_name() + "_reference.bin")[0].planes);
    EXPECT_EQ(value, read_reference("value_reference.bin")[0].planes);
}

TEST_F(EmptyBoardReference, MeanModesAverageTheEightSymmetries) {
    const std::vector<ReferenceEntry> policy = read_reference(policy_name() + "_reference.bin");
    const std::vector<ReferenceEntry> value = read_reference("value_reference.bin");
    ASSERT_GE(policy.size(), 8u);
    ASSERT_GE(value.size(), 8u);
    Network& network = Network::get_instance();

    double value_mean = 0.0;
    for (int k = 0; k < 8; k++) {
        // The sums below use the entry's index as its symmetry, so the export order is asserted
        // before it is relied on.
        ASSERT_EQ(value[static_cast<size_t>(k)].symmetry, k);
        value_mean += value[static_cast<size_t>(k)].outputs[1] / 8.0;
    }
    EXPECT_NEAR(network.evaluate_value(game, SYMMETRY_MEAN), value_mean, TOLERANCE);
    // With no symmetry given, the fixed mode must answer as symmetry 0 does.
    EXPECT_NEAR(network.evaluate_value(game, SYMMETRY_FIXED), value[0].outputs[1], TOLERANCE);

    const std::vector<ScoredMove> mean = network.evaluate_policy(game, SYMMETRY_MEAN, -1);
    ASSERT_EQ(mean.size(), static_cast<size_t>(NETWORK_POINTS));
    for (const ScoredMove& move : mean) {
        double expected = 0.0;
        for (int k = 0; k < 8; k++) {
            expected += policy[static_cast<size_t>(k)].outputs[static_cast<size_t>(NETWORK_POINTS + point_index(move.vertex))] / 8.0;
        }
        EXPECT_NEAR(move.score, expected, TOLERANCE);
    }
    // Symmetry 5 is named here, so the result must be that one entry's probabilities and not a
    // mean.
    const std::vector<ScoredMove> fixed = network.evaluate_policy(game, SYMMETRY_FIXED, 5);
    for (const ScoredMove& move : fixed) {
        EXPECT_NEAR(move.score, policy[5].outputs[static_cast<size_t>(NETWORK_POINTS + point_index(move.vertex))],
                    TOLERANCE);
    }
}

// A deadline that passes during the means stops them after the symmetries taken so far (at
// least one); asked before each further one, it is never asked once all eight are taken.
TEST_F(EmptyBoardReference, MeansStopTakingSymmetriesWhenTheTimeIsUp) {
    const std::vector<ReferenceEntry> policy = read_reference(policy_name() + "_reference.bin");
    const std::vector<ReferenceEntry> value = read_reference("value_reference.bin");
    ASSERT_GE(policy.size(), 8u);
    ASSERT_GE(value.size(), 8u);
    Network& network = Network::get_instance();
    for (const int taken : {1, 3, 8}) {
        SCOPED_TRACE(taken);
        int asked = 0;
        const OutOfTime out_of_time = [&](std::int32_t pass) {
            EXPECT_GE(pass, 0);
            // Time runs out on the asking numbered `taken`. With 3, the askings before the second
            // and third symmetries say no and the one before the fourth says yes, leaving three
            // symmetries in the mean. With 8, only seven askings happen, so the answer is never
            // yes and all eight are used.
            return ++asked >= taken;
        };
        double value_mean = 0.0;
        for (int k = 0; k < taken; k++) {
            // Dividing by `taken` and not by 8 expects a shortened mean to be weighted over the
            // symmetries really evaluated.
            value_mean += value[static_cast<size_t>(k)].outputs[1] / taken;
        }
        EXPECT_NEAR(network.evaluate_value_mean(game, out_of_time), value_mean, TOLERANCE);
        EXPECT_EQ(asked, std::min(taken, 7));

        // The callback counts through a reference to this variable, so it must go back to 0 before
        // the policy mean, or time would already be up at its first asking.
        asked = 0;
        const std::vector<ScoredMove> moves = network.evaluate_policy_mean(game, out_of_time);
        EXPECT_EQ(asked, std::min(taken, 7));
        ASSERT_EQ(moves.size(), static_cast<size_t>(NETWORK_POINTS));
        for (const ScoredMove& move : moves) {
            double expected = 0.0;
            for (int k = 0; k < taken; k++) {
                expected += policy[static_cast<size_t>(k)].outputs[static_cast<size_t>(NETWORK_POINTS + point_index(move.vertex))] / taken;
            }
            EXPECT_NEAR(move.score, expected, TOLERANCE);
        }
    }
}

TEST(Evaluations, AnEscapeIntoALadderKeepsItsEntryAtProbabilityZero) {
    // White's C3 in atari, its extension at D3 caught by the ladder; white to move.
    const Diagram corner = {
        ". . X . . .",
        ". X O . . .",
        ". . X X . .",
        ". . . . . .",
    };
    HistoryState state;
    state.new_game(NETWORK_BOARD_SIZE, 7.5f);
    for (int row = 0; row < 4; row++) {
        for (int x = 0; x < 6; x++) {
            // Cells are separated by spaces, so column x is character 2 * x. The first row is the
            // top one: row 0 lies at y 3 and the last at y 0.
            const char c = corner[static_cast<size_t>(row)][static_cast<size_t>(2 * x)];
            if (c != '.') {
                bool captured = false;
                state.place_stone(c == 'X' ? BLACK : WHITE, state.vertex_at(x, 3 - row), captured);
            }
        }
    }
    // Placing stones leaves the turn to be set by hand. The ladder plane marks escapes of the
    // mover's own strings, so with black to move D3 would not be marked.
    state.set_to_move(WHITE);
    Network& network = Network::get_instance();
    NetworkPlanes planes;
    Network::gather_policy_planes(state, planes, nullptr);
    // The same symmetry 2 is used for both calls, so apart from the escape the scores must be
    // equal to the bit, not just close.
    const std::vector<ScoredMove> raw = network.forward_policy(state, planes, 2);
    const std::vector<ScoredMove> moves = network.evaluate_policy(state, SYMMETRY_FIXED, 2);
    ASSERT_EQ(moves.size(), raw.size());
    const int escape = point(state, "D3");
    for (size_t i = 0; i < moves.size(); i++) {
        EXPECT_EQ(moves[i].vertex, raw[i].vertex);
        EXPECT_EQ(moves[i].score, moves[i].vertex == escape ? 0.0f : raw[i].score);
    }
    // The network itself gives D3 a positive probability, which shows that the 0 above was put
    // there by the evaluation. D3 is empty, so the raw list has an entry for it and the search
    // finds one.
    EXPECT_GT(raw[static_cast<size_t>(std::find_if(raw.begin(), raw.end(), [&](const ScoredMove& m) {
                                          return m.vertex == escape;
                                      }) - raw.begin())].score, 0.0f);
}

// Off 19x19 the value is exactly the even chance and the policy list is empty, so a caller must
// cope with having no moves to read.
TEST(Evaluations, OtherBoardSizesGetTheEvenAnswerAndNoPolicy) {
    GameState game;
    game.new_game(9, 7.5f);
    EXPECT_EQ(Network::get_instance().evaluate_value(game, SYMMETRY_MEAN), 0.5f);
    EXPECT_TRUE(Network::get_instance().evaluate_policy(game, SYMMETRY_MEAN, -1).empty());
}

}  // namespace
