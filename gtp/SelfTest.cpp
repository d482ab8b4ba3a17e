/*
 * Compares two entries of a policy with fixed intervals; the result passes up from
 * self_test_passes through opencl_self_test to require_self_test, which may end the process.
 */
#include "gtp/SelfTest.h"

#include <cstddef>
#include <cstdlib>

#include "board/GameState.h"
#include "board/Logging.h"
#include "network/Network.h"

namespace {

// Counted from 0, D4 is row 3, column 3: 3 * 19 + 3 = 60. Q4 lies 12 columns further on, which
// adds 12 to the entry and to the vertex.
constexpr std::size_t D4_ENTRY = 60;
constexpr int D4_VERTEX = 88;
constexpr std::size_t Q4_ENTRY = 72;
constexpr int Q4_VERTEX = 100;

bool entry_within(const std::vector<ScoredMove>& policy, std::size_t entry, int vertex,
                  const ProbabilityInterval& interval) {
    // The size test must come first, since it guards the indexing. A NaN score fails, because both
    // comparisons in contains are then false.
    return entry < policy.size() && policy[entry].vertex == vertex &&
           interval.contains(static_cast<double>(policy[entry].score));
}

}  // namespace

bool self_test_passes(const std::vector<ScoredMove>& policy, const SelfTestBounds& bounds) {
    return entry_within(policy, D4_ENTRY, D4_VERTEX, bounds.d4) && entry_within(policy, Q4_ENTRY, Q4_VERTEX, bounds.q4);
}

bool opencl_self_test(const GameState& game, const std::optional<SelfTestBounds>& bounds) {
    if (!bounds) {
        return true;
    }
    log_printf("OpenCL self-test: ");
    const std::vector<ScoredMove> policy = Network::get_instance().evaluate_policy(game, SYMMETRY_FIXED, 0);
    const bool passed = self_test_passes(policy, *bounds);
    log_printf(passed ? "passed.\n" : "failed. Check your OpenCL drivers.\n");
    return passed;
}

void require_self_test(const GameState& game, const std::optional<SelfTestBounds>& bounds) {
    if (!opencl_self_test(game, bounds)) {
        std::exit(1);
    }
}
