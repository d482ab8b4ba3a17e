// One sampled position of the prior-model trainer: its legal moves as compact candidates and
// which of them was played.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "playout/MoveFeatures.h"

// A candidate move as the trainer keeps it: the 110 feature bits and the 24-bit pattern key in
// 20 bytes, with nothing on the heap (a collection holds tens of millions of them).
struct TuneCandidate {
    static constexpr int WORD_BITS = 32;

    // Bit b of the features is bit b % 32 of word b / 32; the bits above 109 are 0.
    std::array<std::uint32_t, 4> bits{};
    std::uint32_t pattern_key = 0;

    static TuneCandidate from_features(const MoveFeatures& features) {
        TuneCandidate candidate;
        candidate.pattern_key = static_cast<std::uint32_t>(features.pattern_key);
        for (int b = 0; b < PRIOR_FEATURE_COUNT; b++) {
            if (features.features[static_cast<std::size_t>(b)]) {
                candidate.bits[static_cast<std::size_t>(b / WORD_BITS)] |= std::uint32_t{1} << (b % WORD_BITS);
            }
        }
        return candidate;
    }

    MoveFeatures to_features() const {
        MoveFeatures features;
        features.pattern_key = static_cast<int>(pattern_key);
        for (int b = 0; b < PRIOR_FEATURE_COUNT; b++) {
            features.features[static_cast<std::size_t>(b)] = has_bit(b);
        }
        return features;
    }

    bool has_bit(int b) const {
        return (bits[static_cast<std::size_t>(b / WORD_BITS)] >> (b % WORD_BITS)) & 1u;
    }
};

static_assert(sizeof(TuneCandidate) == 20, "a candidate must stay compact");

struct TuneTeam {
    // Index in candidates of the move that was played.
    int winner = 0;
    // One per legal move of the side to move, in the order of FastState::legal_moves (PASS last).
    std::vector<TuneCandidate> candidates;
};
