// What every back end's forward passes share: the input tensor built from the planes under a
// symmetry, the move list made from the policy network's output and its ladder filter, and the
// random symmetry.
#pragma once

#include <span>
#include <vector>

#include "network/Network.h"

// The 32 planes as 0/1 floats, plane after plane, at the start of `tensor`: the network sees at
// its point (x, y) the board point that symmetry k takes (x, y) to.
void write_input_tensor(const NetworkPlanes& planes, int k, float* tensor);

// The softmax (Settings::softmax_temperature) of the first 361 values of `output`, the policy
// network's last layer under symmetry k, as (probability, vertex) for each empty point of
// `state` in point order; the ladder plane is not applied.
std::vector<ScoredMove> policy_moves(const FastState& state, std::span<const float> output, int k);

// Zeroes the probability of every move on a point of the ladder plane: escapes that the ladder
// reading says fail are never suggested.
void drop_failing_escapes(std::vector<ScoredMove>& moves, const NetworkPlane& ladder);

// A symmetry drawn on the calling thread: the low three bits of its generator.
int random_symmetry();
