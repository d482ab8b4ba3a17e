// The start-up self-test: its verdict on made-up policies, and on the device (OpenCL
// configuration) its messages, quiet, and the exit code of a failure.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/GameState.h"
#include "gtp/SelfTest.h"
#include "gtp/Settings.h"
#include "network/Network.h"

namespace {

constexpr int D4 = 88;
constexpr int Q4 = 100;
// Bounds that floats hold exactly, so that a probability can sit on a bound.
const SelfTestBounds BOUNDS = {{0.25, 0.5}, {0.125, 0.25}};

// An empty-board policy: 361 entries in point order, D4 and Q4 given, the others small.
std::vector<ScoredMove> policy_with(float d4, float q4, int d4_vertex = D4) {
    std::vector<ScoredMove> policy;
    for (int y = 0; y < 19; y++) {
        for (int x = 0; x < 19; x++) {
            policy.push_back({0.001f, (y + 1) * 21 + x + 1});
        }
    }
    policy[60] = {d4, d4_vertex};
    policy[72].score = q4;
    return policy;
}

TEST(SelfTest, BothPointsMustFallInsideTheirOpenIntervals) {
    struct Case {
        const char* what;
        std::vector<ScoredMove> policy;
        bool passes;
    };
    const Case cases[] = {
        {"both inside", policy_with(0.3f, 0.2f), true},
        {"D4 at its lower bound", policy_with(0.25f, 0.2f), false},
        {"D4 at its upper bound", policy_with(0.5f, 0.2f), false},
        {"Q4 below", policy_with(0.3f, 0.1f), false},
        {"Q4 at its upper bound", policy_with(0.3f, 0.25f), false},
        {"Q4 at its lower bound", policy_with(0.3f, 0.125f), false},
        {"the right probability at another vertex", policy_with(0.3f, 0.2f, D4 + 1), false},
        {"an empty list", {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(self_test_passes(c.policy, BOUNDS), c.passes) << c.what;
    }
    EXPECT_EQ(policy_with(0.3f, 0.2f)[72].vertex, Q4);
}

class SelfTestRun : public ::testing::Test {
protected:
    void SetUp() override {
        game.new_game(19, 7.5f);
        saved_quiet = Settings::quiet;
    }
    void TearDown() override { Settings::quiet = saved_quiet; }

    // What the test logs, and its verdict.
    std::pair<std::string, bool> run(const std::optional<SelfTestBounds>& bounds) const {
        testing::internal::CaptureStderr();
        const bool passed = opencl_self_test(game, bounds);
        return {testing::internal::GetCapturedStderr(), passed};
    }

    GameState game;
    bool saved_quiet = false;
};

#ifdef USE_OPENCL
// Bounds that the device's probabilities cannot meet.
const SelfTestBounds IMPOSSIBLE = {{0.5, 0.6}, {0.5, 0.6}};

TEST_F(SelfTestRun, TheDevicePassesTheBuiltInIntervals) {
    ASSERT_TRUE(built_in_self_test_bounds.has_value());
    Settings::quiet = true;
    Network::get_instance();  // its set-up reports stay out of the captured text
    Settings::quiet = false;
    EXPECT_EQ(run(built_in_self_test_bounds), std::make_pair(std::string("OpenCL self-test: passed.\n"), true));
    EXPECT_EQ(run(IMPOSSIBLE),
              std::make_pair(std::string("OpenCL self-test: failed. Check your OpenCL drivers.\n"), false));
    Settings::quiet = true;
    EXPECT_EQ(run(IMPOSSIBLE), std::make_pair(std::string(), false));
}

// As at start-up with --quiet: the network is set up, then the test runs.
void quietly_require(const GameState& game) {
    Settings::quiet = true;
    Network::get_instance();
    require_self_test(game, IMPOSSIBLE);
}

TEST_F(SelfTestRun, AFailureEndsTheProgramWithCode1AndQuietSaysNothing) {
    // (The message of a failure without quiet is the previous test's.) The kernels are built
    // here first: a device compiler building them afresh in the child writes notes of its own
    // ("2 warnings generated.") to the standard error, which are not the program's.
    Settings::quiet = true;
    Network::get_instance();
    EXPECT_EXIT(quietly_require(game), ::testing::ExitedWithCode(1), "^$");
}
#else
TEST_F(SelfTestRun, WithoutADeviceThereIsNothingToCheck) {
    EXPECT_FALSE(built_in_self_test_bounds.has_value());
    EXPECT_EQ(run(built_in_self_test_bounds), std::make_pair(std::string(), true));
}
#endif

}  // namespace
