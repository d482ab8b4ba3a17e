// One move drawn by the playout policy, as the playout-policy trainers see it.
#pragma once

#include <cstdint>
#include <vector>

#include "playout/MoveCandidate.h"

struct PlayoutDecision {
    std::uint8_t black_moved;               // 1 when BLACK moved, 0 for WHITE
    std::vector<MoveCandidate> candidates;  // the candidate list at the draw, weighed
    MoveCandidate chosen;                   // a copy of the chosen candidate
};
