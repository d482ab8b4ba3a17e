// The staged policy evaluations of tree nodes in the OpenCL configuration: each runs as a job
// whose completion hands the probabilities to the node, and the search waits for them.
#include <memory>
#include <vector>

#include "board/FastState.h"
#include "network/Network.h"
#include "network/NetworkTensors.h"
#include "network/opencl/JobsInFlight.h"
#include "network/opencl/NetworkPipelines.h"
#include "search/UCTTreeNode.h"

namespace {

// Visits after which a new child is pattern-expanded on 19x19 with networks.
constexpr int PATTERN_EXPAND_VISITS_WITH_NETS = 15;

// One asynchronous policy evaluation: what its completion needs, owned by the completion once
// the forward pass has started.
struct EvalJob {
    std::atomic<int32_t>* node_counter;
    FastState position;
    UCTTreeNode* node;
    int32_t symmetry;
    std::atomic<int32_t>* pending_counter;
    std::vector<float> output;
    std::vector<float> input;
    NetworkPlane ladder_plane;
};

// The completion of a job's forward pass, on the thread that started it.
void finish_policy_job(cl_event /*event*/, cl_int /*status*/, void* user_data) {
    std::unique_ptr<EvalJob> job(static_cast<EvalJob*>(user_data));
    job->pending_counter->fetch_sub(1);
    std::vector<ScoredMove> moves = policy_moves(job->position, job->output, job->symmetry);
    drop_failing_escapes(moves, job->ladder_plane);
    job->node->apply_policy(*job->node_counter, job->position, std::move(moves), false);
    job.reset();
    job_finished();
}

}  // namespace

void Network::evaluate_policy_async(std::atomic<int32_t>& node_counter, const FastState& state, UCTTreeNode& node,
                                    SymmetryMode mode, int symmetry) {
    if (state.get_board_size() != NETWORK_BOARD_SIZE) {
        return;
    }
    if (mode == SYMMETRY_RANDOM) {
        symmetry = random_symmetry();
    }
    NetworkPlanes planes;
    const NetworkPlane* ladder = nullptr;
    gather_policy_planes(state, planes, &ladder);

    auto job = std::make_unique<EvalJob>(EvalJob{&node_counter, state, &node, symmetry, &thread_context().pending_jobs,
                                                 std::vector<float>(POLICY_TENSOR_FLOATS),
                                                 std::vector<float>(POLICY_TENSOR_FLOATS), *ladder});
    write_input_tensor(planes, symmetry, job->input.data());
    EvalJob& running = *job;
    // From here the completion owns the job.
    policy_pipeline.forward(running.input, running.output, finish_policy_job, job.release());
}

bool Network::may_start_policy_stage() {
    // At most one other evaluation of this thread outstanding.
    return thread_context().pending_jobs.load() <= 1;
}

void Network::evaluate_policy_stage(std::atomic<int32_t>& node_counter, const FastState& state, UCTTreeNode& node,
                                    int symmetry) {
    evaluate_policy_async(node_counter, state, node, SYMMETRY_FIXED, symmetry);
}

void Network::wait_for_jobs() {
    wait_until_no_jobs();
}

int Network::pattern_expand_visits_with_nets() {
    return PATTERN_EXPAND_VISITS_WITH_NETS;
}
