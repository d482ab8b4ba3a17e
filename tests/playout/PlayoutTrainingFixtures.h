// Test helpers for the playout-weight trainers: the live weights and the trainers' state kept
// and given back, a scratch folder, decisions built by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/BoardConstants.h"
#include "playout/PlayoutDecision.h"
#include "playout/PlayoutOptimizer.h"
#include "playout/PlayoutWeightGradient.h"
#include "playout/PlayoutWeights.h"
#include "tests/playout/PlayoutFixtures.h"

// The trainers change process-wide weights and state that other tests read: each test here
// starts from the prepared weights and a zero gradient and leaves everything as it found it.
class LiveWeightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_playout_settings();
        saved_features = playout_feature_weights;
        saved_patterns = playout_pattern_weights;
        saved_gradient = playout_weight_gradient;
        saved_state = playout_optimizer_state;
        playout_weight_gradient.clear();
    }
    void TearDown() override {
        playout_feature_weights = saved_features;
        playout_pattern_weights = saved_patterns;
        playout_weight_gradient = saved_gradient;
        playout_optimizer_state = saved_state;
    }

private:
    std::array<float, playout_code::FEATURE_COUNT> saved_features{};
    std::array<float, playout_code::PATTERN_COUNT> saved_patterns{};
    PlayoutWeightGradient saved_gradient;
    PlayoutOptimizerState saved_state;
};

// A folder of its own under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path()
               / ("vantok-" + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
                  + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }
    std::vector<std::string> file_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::filesystem::path path;
};

inline std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A candidate built by hand: a point (any positive vertex) with flags, a pattern and a weight.
inline MoveCandidate candidate(int vertex, std::uint32_t flags, int pattern, float weight) {
    return MoveCandidate{vertex, flags, pattern, weight};
}

inline MoveCandidate pass_candidate(float weight, int pattern = 0) {
    return MoveCandidate{PASS, CandidateFlag::PASS, pattern, weight};
}

inline PlayoutDecision decision(std::vector<MoveCandidate> candidates, std::size_t chosen) {
    const MoveCandidate choice = candidates[chosen];
    return PlayoutDecision{1, std::move(candidates), choice};
}
