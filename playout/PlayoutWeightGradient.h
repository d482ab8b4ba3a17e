// The gradient of the playout weights (in log space) from recorded playout-policy decisions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "playout/PlayoutCode.h"
#include "playout/PlayoutDecision.h"

// One sum per playout weight: the gradient of a log-likelihood with respect to the logarithm
// of each weight. The accumulators add to it; the trainers clear it.
struct PlayoutWeightGradient {
    std::array<float, playout_code::FEATURE_COUNT> features{};
    std::array<float, playout_code::PATTERN_COUNT> patterns{};

    void clear();
};

// The trainers' gradient, zero at program start; touched only by the thread that trains.
extern PlayoutWeightGradient playout_weight_gradient;

// Adds the policy gradient of one recorded playout: every move's log-probability gradient,
// averaged over the playout's moves and over the `playouts` playouts of the position, weighted
// by black's result (1 when `black_won`, else 0) minus `baseline`. The moves of both colours
// are credited with black's result. Nothing happens for an empty sequence. Costs time in
// proportion to the candidates; allocates nothing once its scratch list has grown.
void accumulate_rl_gradient(PlayoutWeightGradient& gradient, const std::vector<PlayoutDecision>& decisions,
                            std::int32_t playouts, float baseline, bool black_won);

// Adds the log-likelihood gradient of the recorded moves of one game, averaged over its moves,
// and counts the decisions (`total`) and those whose chosen move was the candidate of highest
// weight, the first of equal weights (`correct`). Nothing happens for an empty sequence.
void accumulate_sl_gradient(PlayoutWeightGradient& gradient, const std::vector<PlayoutDecision>& decisions,
                            std::int32_t& correct, std::int32_t& total);
