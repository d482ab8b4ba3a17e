// The start-up check that the network's device computes the policy network correctly.
#pragma once

#include <optional>
#include <vector>

#include "search/ScoredMove.h"

class GameState;

// An open interval of probabilities.
struct ProbabilityInterval {
    double low;
    double high;

    bool contains(double probability) const { return low < probability && probability < high; }
};

// Where the policy of the empty 19x19 board, under the identity, must put D4 and Q4.
struct SelfTestBounds {
    ProbabilityInterval d4;
    ProbabilityInterval q4;
};

// This build's intervals, generated from its policy network's reference outputs; none in a
// configuration without a device to check.
extern const std::optional<SelfTestBounds> built_in_self_test_bounds;

// Whether an empty-board policy (one entry per point, in point order) passes: entry 60 is D4
// (vertex 88) and entry 72 is Q4 (vertex 100), each with its probability inside its interval.
bool self_test_passes(const std::vector<ScoredMove>& policy, const SelfTestBounds& bounds);

// Evaluates the policy of `game`, the empty 19x19 board of a new game, under the identity and
// logs "OpenCL self-test: " with "passed." or "failed. Check your OpenCL drivers."; true when it
// passed. Without bounds there is nothing to check: true, and nothing is logged.
bool opencl_self_test(const GameState& game,
                      const std::optional<SelfTestBounds>& bounds = built_in_self_test_bounds);

// The start-up step: opencl_self_test, and the end of the process with exit code 1 when it fails.
void require_self_test(const GameState& game,
                       const std::optional<SelfTestBounds>& bounds = built_in_self_test_bounds);
