// The network benchmark: policy and value evaluations spread over the thread pool, timed.
#include <algorithm>

#include "board/FastState.h"
#include "board/GameClock.h"
#include "board/Logging.h"
#include "gtp/Settings.h"
#include "network/Network.h"
#include "search/ThreadPool.h"

namespace {

constexpr int POLICY_EVALUATIONS = 2000;
constexpr int VALUE_EVALUATIONS = 10000;

// Runs `evaluate` on a copy of `state` `total` times spread over Settings::threads pool tasks
// (each task rounds its share up); returns the centiseconds taken.
template <typename Evaluate>
int32_t timed_on_pool(const FastState& state, int total, Evaluate evaluate) {
    const int tasks = Settings::threads;
    const int per_task = (total + tasks - 1) / tasks;
    const ClockStamp start;
    TaskGroup group(Utils::thread_pool);
    for (int t = 0; t < tasks; t++) {
        group.add_task([&state, per_task, evaluate] {
            FastState copy = state;
            for (int i = 0; i < per_task; i++) {
                evaluate(copy);
            }
        });
    }
    group.wait_all();
    return ClockStamp::centis_between(start, ClockStamp());
}

// Evaluations per second from the nominal count; a time too short to measure counts as one
// centisecond rather than dividing by zero.
int per_second(int evaluations, int32_t centis) {
    return static_cast<int>(evaluations * 100LL / std::max<int32_t>(centis, 1));
}

}  // namespace

void Network::benchmark(const FastState* state) {
    const int32_t policy_centis = timed_on_pool(*state, POLICY_EVALUATIONS, [this](const FastState& copy) {
        evaluate_policy(copy, SYMMETRY_RANDOM, -1);
    });
    log_printf("%5d predictions in %5.2f seconds -> %d p/s\n", POLICY_EVALUATIONS, policy_centis * 0.01,
               per_second(POLICY_EVALUATIONS, policy_centis));

    const int32_t value_centis = timed_on_pool(*state, VALUE_EVALUATIONS, [this](const FastState& copy) {
        evaluate_value(copy, SYMMETRY_RANDOM);
    });
    log_printf("%5d evaluations in %5.2f seconds -> %d p/s\n", VALUE_EVALUATIONS, value_centis * 0.01,
               per_second(VALUE_EVALUATIONS, value_centis));
}
