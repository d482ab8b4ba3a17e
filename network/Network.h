// The policy and value networks as the search sees them: one process-wide instance and its evaluations.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "network/NetworkSymmetry.h"
#include "search/OutOfTime.h"
#include "search/ScoredMove.h"

class FastState;
class UCTTreeNode;

// One input plane: a bit per point, in point index order.
using NetworkPlane = std::bitset<NETWORK_POINTS>;
// The 32 planes of one position, as either network reads them.
using NetworkPlanes = std::vector<NetworkPlane>;

// How an evaluation treats the eight board symmetries.
enum SymmetryMode : int {
    SYMMETRY_FIXED = 0,   // the symmetry the caller gives (the identity where none is taken)
    SYMMETRY_RANDOM = 1,  // one symmetry drawn on the calling thread
    SYMMETRY_MEAN = 2,    // the mean over all eight
};

// The class holds no data: the weights are compiled in and every evaluation uses only its own
// buffers (and, on a device, the calling thread's context). Everything above the back end calls
// the same functions in both configurations; the back end (network/blas/ or network/opencl/)
// defines the ones marked so below.
class Network {
public:
    // The network, created and initialised on the first call. That first call is made on the
    // main thread at start-up; later calls only read the instance, without a lock.
    static Network& get_instance();

    // ---- Evaluations (any thread, many at once) ----

    // Win chance of the side to move, in [0, 1]; 0.5 on boards other than 19x19, without any
    // forward pass. SYMMETRY_FIXED evaluates under the identity.
    float evaluate_value(const FastState& state, SymmetryMode mode);
    // One (probability, vertex) per empty point, in point order; `symmetry` (0..7) is read by
    // SYMMETRY_FIXED only (-1 elsewhere). Points of the ladder plane get probability 0 and stay
    // in the list. Empty on boards other than 19x19.
    std::vector<ScoredMove> evaluate_policy(const FastState& state, SymmetryMode mode, int symmetry);
    // The means over the symmetries 0, 1, ..., 7 taken in turn, stopping early when
    // `out_of_time` (asked before each further one with the time the one before took, when
    // given) says another would not end in the caller's time: a search on a device too slow
    // for its budget gets what there was time for. At least one symmetry is taken.
    // SYMMETRY_MEAN is these without a deadline.
    float evaluate_value_mean(const FastState& state, const OutOfTime& out_of_time);
    std::vector<ScoredMove> evaluate_policy_mean(const FastState& state, const OutOfTime& out_of_time);

    // Input planes of a 19x19 position, seen from the side to move. `planes` is resized to 32
    // planes (callers pass it empty). When `ladder` is given, it is pointed at the ladder plane
    // inside `planes`: the escapes of own strings in atari that the ladder reading catches.
    static void gather_policy_planes(const FastState& state, NetworkPlanes& planes,
                                     const NetworkPlane** ladder);
    static void gather_value_planes(const FastState& state, NetworkPlanes& planes);

    // ---- Reports (main thread) ----

    // Prints the 19 rows of the board, top row first, each point's probability in per mille
    // ("%3d "); with `top`, then the best moves until they sum to 0.85 or fall below 0.01.
    void print_policy_map(const FastState& state, std::vector<ScoredMove> moves, bool top);
    // Times 2000 policy and 10000 value evaluations of `state` spread over the thread pool and
    // prints the rates. Waits for its tasks.
    void benchmark(const FastState* state);

    // ---- Back end ----

    // Back end: prepares the back end once (called by get_instance); logs what it runs on.
    void initialize();
    // Back end: one value-network evaluation of the 32 value planes under symmetry k (0..7):
    // the win chance of the side to move.
    float forward_value(const NetworkPlanes& planes, int k);
    // Back end: one policy-network evaluation of the 32 policy planes of `state` under symmetry
    // k: (probability, vertex) for each empty point in point order, the ladder plane not applied.
    std::vector<ScoredMove> forward_policy(const FastState& state, const NetworkPlanes& planes, int k);

    // Back end: whether the calling thread may start another staged policy evaluation (a device
    // back end bounds the evaluations one thread has outstanding). Read under the node's lock.
    static bool may_start_policy_stage();
    // Back end: one policy stage of `node` (whose position `state` is) under `symmetry`: the
    // one-symmetry policy reaches the node through UCTTreeNode::apply_policy(..., false), before
    // this returns or later on another thread. The node's policy_pending is set by the caller.
    void evaluate_policy_stage(std::atomic<int32_t>& node_counter, const FastState& state,
                               UCTTreeNode& node, int symmetry);
    // Back end: returns once no evaluation started by a search is outstanding, so that no
    // completion reaches a tree after its search has returned.
    static void wait_for_jobs();
    // Back end: visits after which a new child is pattern-expanded on 19x19 with networks.
    static int pattern_expand_visits_with_nets();

#ifdef USE_OPENCL
    // Starts one policy evaluation of `node` under one symmetry; when it completes, the node gets
    // the probabilities through its policy merge. Does nothing on boards other than 19x19.
    void evaluate_policy_async(std::atomic<int32_t>& node_counter, const FastState& state,
                               UCTTreeNode& node, SymmetryMode mode, int symmetry);

    // Forward passes started and not yet completed, over all threads. A search waits for 0
    // before it returns, so that no completion touches a deleted tree.
    static inline std::atomic<int32_t> jobs_in_flight{0};
#endif
};

// Probabilities of the first output.size() inputs at `temperature`: exp((z - max) / T), each
// divided by their sum. `input` must hold at least output.size() values. Pure.
void softmax(std::span<const float> input, std::span<float> output, float temperature);
