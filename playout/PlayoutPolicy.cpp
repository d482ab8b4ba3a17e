// The playout policy: candidates near the last move, random non-eye moves and the pass, weighed
// and drawn by a roulette; and the same candidates recorded for the trainers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/FastState.h"
#include "board/RandomSource.h"
#include "gtp/Settings.h"
#include "playout/CandidateMaking.h"
#include "playout/MoveCandidate.h"
#include "playout/PlayoutDecision.h"
#include "playout/PlayoutPatternTable.h"

namespace {

// The recorder of game moves always offers this many random candidates.
constexpr int RECORDED_RANDOM_MOVES = 4;
// The chance of looking for nakade points after a move that captured nothing.
constexpr float NAKADE_CHANCE = 0.3f;

// The candidates of the last move's neighbourhood, when the last move is an opponent stone.
void add_local_candidates(FastState& state, int color, RandomSource& random) {
    const int last = state.last_move;
    const int ko = state.ko_square;
    if (last <= 0 || last >= state.num_squares || state.square[last] != !color) {
        return;
    }
    for (int point : state.critical_points) {
        if (point != ko) {
            state.add_capture_candidate(color, point, state.candidates);
        }
    }
    state.critical_points.clear();
    state.add_escape_candidates(color, last, ko, state.candidates);
    if (state.candidates.empty()) {
        state.add_counterattack_candidates(color, last, ko, state.candidates);
    }
    // The draw is made only when the last move captured nothing.
    if (state.last_was_capture || random.next_float() < NAKADE_CHANCE) {
        state.add_nakade_candidates(color, last, ko, state.candidates);
    }
    state.add_neighbor_candidates(color, last, ko, state.candidates);
}

// Up to `count` random non-eye moves of the side to move, then the pass.
void add_random_candidates(FastState& state, int count) {
    for (int i = 0; i < count; i++) {
        const int vertex = state.random_move(state.to_move);
        if (vertex == PASS) {
            break;
        }
        state.candidates.push_back(new_candidate(vertex, CandidateFlag::RANDOM));
    }
    state.candidates.push_back(new_candidate(PASS, CandidateFlag::PASS));
}

}  // namespace

int FastState::play_policy_move(int color, std::vector<PlayoutDecision>* recorder) {
    to_move = color;
    candidates.clear();
    const PlayoutPatternTable& table = PlayoutPatternTable::get_instance();
    RandomSource& random = RandomSource::thread_instance();

    add_local_candidates(*this, color, random);
    roulette.clear();
    float total = 0.0f;
    float heaviest = 0.0f;
    for (MoveCandidate& candidate : candidates) {
        weigh_candidate(candidate, candidate.vertex, color, table);
        heaviest = std::max(heaviest, candidate.weight);
        total += candidate.weight;
        roulette.push_back(RouletteEntry{candidate.vertex, total});
    }
    // A heavy enough local move leaves the random moves and the pass out of the draw.
    if (!(heaviest >= Settings::playout_local_threshold)) {
        const std::size_t first_random = candidates.size();
        add_random_candidates(*this, Settings::playout_random_moves);
        for (std::size_t i = first_random; i < candidates.size(); i++) {
            MoveCandidate& candidate = candidates[i];
            if (candidate.vertex != PASS) {
                weigh_candidate(candidate, candidate.vertex, color, table);
            }
            total += candidate.weight;
            roulette.push_back(RouletteEntry{candidate.vertex, total});
        }
    }

    const float target = total * random.next_float();
    int vertex = PASS;
    for (std::size_t i = 0; i < roulette.size(); i++) {
        if (roulette[i].cumulative >= target) {
            vertex = roulette[i].vertex;
            if (recorder != nullptr) {
                recorder->push_back(PlayoutDecision{static_cast<std::uint8_t>(color == BLACK), candidates, candidates[i]});
            }
            break;
        }
    }

    // On the board only: playouts keep no hashes.
    if (vertex != PASS) {
        bool captured = false;
        ko_square = Board::place_stone(color, vertex, captured);
        passes = 0;
        last_was_capture = captured;
    } else {
        passes = std::min(passes + 1, 4);
        last_was_capture = false;
    }
    prev_move = last_move;
    last_move = vertex;
    to_move = !color;
    movenum++;
    return vertex;
}

void FastState::record_policy_candidates(int color, std::vector<PlayoutDecision>& recorder, int played) {
    candidates.clear();
    const PlayoutPatternTable& table = PlayoutPatternTable::get_instance();
    RandomSource& random = RandomSource::thread_instance();

    add_local_candidates(*this, color, random);
    add_random_candidates(*this, RECORDED_RANDOM_MOVES);
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [played](const MoveCandidate& candidate) { return candidate.vertex == played; });
    std::size_t chosen = static_cast<std::size_t>(found - candidates.begin());
    if (found == candidates.end()) {
        candidates.push_back(new_candidate(played, CandidateFlag::RANDOM));
    }
    for (MoveCandidate& candidate : candidates) {
        if (candidate.vertex != PASS) {
            weigh_candidate(candidate, candidate.vertex, color, table);
        }
    }
    recorder.push_back(PlayoutDecision{static_cast<std::uint8_t>(color == BLACK), candidates, candidates[chosen]});
}

int FastState::random_move(int color) {
    RandomSource& random = RandomSource::thread_instance();
    const int count = empty_count;
    const bool backwards = (random.next() >> 63) != 0;
    const std::uint64_t start_draw = random.next();
    const int start = static_cast<int>(((start_draw >> 48) * static_cast<std::uint64_t>(count % 65536)) >> 16);
    if (count == 0) {
        return PASS;
    }
    if (backwards) {
        for (int i = start; i >= 0; i--) {
            if (is_playable_non_eye(color, empty_list[i])) {
                return empty_list[i];
            }
        }
        for (int i = count - 1; i > start; i--) {
            if (is_playable_non_eye(color, empty_list[i])) {
                return empty_list[i];
            }
        }
    } else {
        for (int i = start; i < count; i++) {
            if (is_playable_non_eye(color, empty_list[i])) {
                return empty_list[i];
            }
        }
        for (int i = 0; i < start; i++) {
            if (is_playable_non_eye(color, empty_list[i])) {
                return empty_list[i];
            }
        }
    }
    return PASS;
}

bool FastState::is_playable_non_eye(int color, int vertex) const {
    if (vertex == ko_square || is_playout_eye(color, vertex)) {
        return false;
    }
    // Inside the opponent's shape only a capture is playable.
    return !is_suicide_in_opponent_shape(color, vertex);
}
