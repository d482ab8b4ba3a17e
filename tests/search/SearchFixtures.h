// Test helpers for the search tree: the search settings of a test, and nodes with hand-set statistics.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gtp/Settings.h"
#include "search/UCTTreeNode.h"

// Sets the search fields of Settings to the engine's defaults, with the per-search values of a
// 19x19 search without networks, and puts every field back when the test ends.
class SearchSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        saved = Saved::take();
        Settings::threads = 1;
        Settings::policy_expand_visits = 25;
        Settings::pattern_expand_visits = 30;
        Settings::unvisited_value = 1.1f;
        Settings::prior_width_base = 25.44f;
        Settings::prior_width_slope = 4.72f;
        Settings::puct_coefficient = 1.1f;
        Settings::uct_coefficient = 0.01f;
        Settings::prior_penalty = 0.0018f;
        Settings::value_mix_start = 0.66f;
        Settings::value_mix_end = 0.49f;
        Settings::rave_equivalence = 25.5f;
        Settings::prior_coefficient = 0.0078f;
        Settings::nets_max_children = 10;
    }
    void TearDown() override { saved.restore(); }

private:
    struct Saved {
        int threads, policy_expand_visits, pattern_expand_visits, nets_max_children;
        float unvisited_value, prior_width_base, prior_width_slope, puct_coefficient, uct_coefficient,
            prior_penalty, value_mix_start, value_mix_end, rave_equivalence, prior_coefficient;

        static Saved take() {
            return {Settings::threads,           Settings::policy_expand_visits, Settings::pattern_expand_visits,
                    Settings::nets_max_children, Settings::unvisited_value,      Settings::prior_width_base,
                    Settings::prior_width_slope, Settings::puct_coefficient,     Settings::uct_coefficient,
                    Settings::prior_penalty,     Settings::value_mix_start,      Settings::value_mix_end,
                    Settings::rave_equivalence,  Settings::prior_coefficient};
        }
        void restore() const {
            Settings::threads = threads;
            Settings::policy_expand_visits = policy_expand_visits;
            Settings::pattern_expand_visits = pattern_expand_visits;
            Settings::nets_max_children = nets_max_children;
            Settings::unvisited_value = unvisited_value;
            Settings::prior_width_base = prior_width_base;
            Settings::prior_width_slope = prior_width_slope;
            Settings::puct_coefficient = puct_coefficient;
            Settings::uct_coefficient = uct_coefficient;
            Settings::prior_penalty = prior_penalty;
            Settings::value_mix_start = value_mix_start;
            Settings::value_mix_end = value_mix_end;
            Settings::rave_equivalence = rave_equivalence;
            Settings::prior_coefficient = prior_coefficient;
        }
    };
    Saved saved{};
};

// The statistics of one hand-made child.
struct ChildSpec {
    int move;
    float prior = 0.0f;
    int64_t visits = 0;
    double black_wins = 0.0;  // Black's playout wins
    double amaf_wins = 10.0;
    int64_t amaf_visits = 20;
    bool valid = true;
    int64_t value_count = 0;
    double value_sum = 0.0;  // Black's view
};

// Links one child per spec below `parent`, in spec order, and marks the parent expanded.
inline void link_children(UCTTreeNode& parent, const std::vector<ChildSpec>& specs, int stones = 0) {
    for (auto spec = specs.rbegin(); spec != specs.rend(); ++spec) {
        auto* child = new UCTTreeNode(spec->move, spec->prior, stones, {1, 1});
        child->visits = spec->visits;
        child->black_wins = spec->black_wins;
        child->amaf_wins = spec->amaf_wins;
        child->amaf_visits = spec->amaf_visits;
        child->valid = spec->valid;
        child->value_count = spec->value_count;
        child->value_sum = spec->value_sum;
        child->next_sibling = parent.first_child;
        parent.first_child = child;
    }
    parent.expanded = true;
}

// The moves of the child list, in list order.
inline std::vector<int> child_moves(const UCTTreeNode& node) {
    std::vector<int> moves;
    for (const UCTTreeNode* child = node.first_child; child != nullptr; child = child->next_sibling) {
        moves.push_back(child->move);
    }
    return moves;
}

// The position of `child` in the list of `node`, or -1.
inline int child_index(const UCTTreeNode& node, const UCTTreeNode* child) {
    int index = 0;
    for (const UCTTreeNode* c = node.first_child; c != nullptr; c = c->next_sibling, index++) {
        if (c == child) {
            return index;
        }
    }
    return -1;
}
