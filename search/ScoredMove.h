// A move with a score: a prior-model score or a policy probability, and the vertex it belongs to.
#pragma once

#include <compare>

struct ScoredMove {
    float score = 0.0f;
    int vertex = 0;

    // By score, equal scores by vertex: the order in which the expansions rank their candidates.
    auto operator<=>(const ScoredMove&) const = default;
};
