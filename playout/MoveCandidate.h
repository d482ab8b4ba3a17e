// A candidate move of the playout policy and the feature flags that weigh it.
#pragma once

#include <bit>
#include <cstdint>

#include "playout/PlayoutWeights.h"

struct MoveCandidate {
    std::int32_t vertex;   // the point, or PASS for the pass candidate
    std::uint32_t flags;   // feature flags: bit k selects playout feature weight k
    std::int32_t pattern;  // playout pattern index set when the candidate is weighed
    float weight;          // the product of the factors applied so far
};

// The feature flags; flag bit k selects playout_feature_weights[k].
namespace CandidateFlag {
constexpr std::uint32_t PASS = 0x1;
constexpr std::uint32_t NAKADE = 0x2;
constexpr std::uint32_t NEAR_LAST_MOVE = 0x4;
constexpr std::uint32_t NEAR_LAST_MOVE_SELF_ATARI = 0x8;
constexpr std::uint32_t SELF_ATARI_NO_WEAK_STRING = 0x10;
constexpr std::uint32_t SELF_ATARI_OWN_WEAK_6_PLUS = 0x20;
constexpr std::uint32_t SELF_ATARI_OPPONENT_WEAK_1_TO_4 = 0x40;
constexpr std::uint32_t SELF_ATARI_OPPONENT_WEAK_5_PLUS = 0x80;
constexpr std::uint32_t RANDOM = 0x100;
constexpr std::uint32_t ESCAPE_SELF_ATARI = 0x200;
constexpr std::uint32_t SAVES_1 = 0x400;
constexpr std::uint32_t SAVES_2 = 0x800;
constexpr std::uint32_t SAVES_3_PLUS = 0x1000;
constexpr std::uint32_t ESCAPE_2_EMPTY = 0x2000;
constexpr std::uint32_t ESCAPE_3_EMPTY = 0x4000;
constexpr std::uint32_t SAVING_CAPTURE = 0x8000;
constexpr std::uint32_t CAPTURES_1 = 0x10000;
constexpr std::uint32_t CAPTURES_2 = 0x20000;
constexpr std::uint32_t CAPTURES_3_PLUS = 0x40000;
constexpr std::uint32_t SUICIDE = 0x80000;
constexpr std::uint32_t COUNTERATTACK_2_LIBERTIES = 0x100000;
constexpr std::uint32_t COUNTERATTACK_3_LIBERTIES = 0x200000;

constexpr std::uint32_t SAVES_ANY = SAVES_1 | SAVES_2 | SAVES_3_PLUS;

// The index of the feature weight that a single flag selects.
constexpr int feature_of(std::uint32_t flag) {
    return std::countr_zero(flag);
}
}  // namespace CandidateFlag

// Adds one flag to a candidate and multiplies its weight by that flag's feature weight.
inline void add_candidate_flag(MoveCandidate& candidate, std::uint32_t flag) {
    candidate.flags |= flag;
    candidate.weight *= playout_feature_weights[static_cast<std::size_t>(CandidateFlag::feature_of(flag))];
}
