// The policy and value networks as the search sees them: one process-wide instance and its evaluations.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <vector>

#include "network/NetworkSymmetry.h"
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

class Network {
public:
    // The network, created on the first call. That first call is made on the main thread at
    // start-up; later calls only read the instance, without a lock.
    static Network& get_instance();

    // NETWORKS NOT BUILT YET: false until the network weights and forward passes are in the
    // program. The search treats networks as unavailable while this is false, exactly as with
    // --nonets; the evaluations below are then never reached.
    static bool available();

    // Win chance of the side to move, in [0, 1]; 0.5 on boards other than 19x19.
    float evaluate_value(const FastState& state, SymmetryMode mode);
    // One (probability, vertex) per empty point, in point order; `symmetry` (0..7) is read by
    // SYMMETRY_FIXED only (-1 elsewhere). Empty on boards other than 19x19.
    std::vector<ScoredMove> evaluate_policy(const FastState& state, SymmetryMode mode, int symmetry);

    // Input planes of a 19x19 position, seen from the side to move. `planes` is resized to 32
    // planes (callers pass it empty). When `ladder` is given, it is pointed at the ladder plane
    // inside `planes`: the escapes of own strings in atari that the ladder reading catches.
    static void gather_policy_planes(const FastState& state, NetworkPlanes& planes,
                                     const NetworkPlane** ladder);
    static void gather_value_planes(const FastState& state, NetworkPlanes& planes);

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
