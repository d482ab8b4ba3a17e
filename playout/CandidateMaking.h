// How the playout candidate sources make candidates: the weight of the first flag, size classes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "playout/MoveCandidate.h"
#include "playout/PlayoutWeights.h"

// A candidate of one flag, weighing that flag's feature weight; more flags multiply it in.
inline MoveCandidate new_candidate(int vertex, std::uint32_t flag) {
    const auto feature = static_cast<std::size_t>(CandidateFlag::feature_of(flag));
    return MoveCandidate{vertex, flag, 0, playout_feature_weights[feature]};
}

// The flag of a move that saves an own string of this many stones.
inline std::uint32_t saves_flag(int stones) {
    return stones == 1 ? CandidateFlag::SAVES_1 : stones == 2 ? CandidateFlag::SAVES_2 : CandidateFlag::SAVES_3_PLUS;
}

// The flag of a move that captures a string of this many stones.
inline std::uint32_t captures_flag(int stones) {
    return stones == 1   ? CandidateFlag::CAPTURES_1
           : stones == 2 ? CandidateFlag::CAPTURES_2
                         : CandidateFlag::CAPTURES_3_PLUS;
}
