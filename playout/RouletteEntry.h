// One entry of the playout move generator's weighted draw: a point and the running weight sum.
#pragma once

#include <cstdint>

struct RouletteEntry {
    std::int32_t vertex;
    float cumulative;  // sum of the candidate weights up to and including this one
};
