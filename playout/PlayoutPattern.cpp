// The board's side of the playout patterns: canonical codes around a point and the weighing
// of a candidate by its pattern and its self-atari class.
#include <algorithm>

#include "board/Board.h"
#include "playout/MoveCandidate.h"
#include "playout/PlayoutCode.h"
#include "playout/PlayoutPatternTable.h"
#include "playout/PlayoutWeights.h"

// Turns the surroundings of a point into a pattern and adjusts a candidate's weight by it. This
// method canonicalises the colours on the spot, while weigh_candidate looks the raw code up in the
// prebuilt table. After the pattern factor, weigh_candidate flags suicide or one self-atari class,
// chosen from the neighbouring strings. It multiplies into the existing weight, so it must run
// once per candidate, after the candidate's other flags are set.
uint32_t Board::playout_pattern_code(int vertex, uint8_t classes, bool flip) const {
    return playout_code::canonical_code(playout_colour_word(vertex), classes, flip);
}

void Board::weigh_candidate(MoveCandidate& candidate, int vertex, int color, const PlayoutPatternTable& table) const {
    const int pattern = table.index_of(playout_raw_code(vertex), color);
    candidate.pattern = pattern;
    candidate.weight *= playout_pattern_weights[static_cast<std::size_t>(pattern)];
    if (!is_self_atari(color, vertex)) {
        return;
    }
    if (is_suicide(vertex, color)) {
        add_candidate_flag(candidate, CandidateFlag::SUICIDE);
        return;
    }
    // The largest weak (at most 2 liberties) neighbouring string of each side.
    int own_weak = 0;
    int opponent_weak = 0;
    for (int dir : dirs) {
        const int next = vertex + dir;
        const int next_color = square[next];
        if ((next_color != BLACK && next_color != WHITE) || liberties[string_id[next]] > 2) {
            continue;
        }
        // The maximum is taken, not the sum, so a string that touches the point on two sides
        // counts once.
        int& largest = next_color == color ? own_weak : opponent_weak;
        largest = std::max(largest, static_cast<int>(string_size[string_id[next]]));
    }
    uint32_t self_atari_class;
    // The order of the tests matters: own strings count only from 6 stones up, and then outrank
    // the opponent's. Own 3 with opponent 5 gives the 5_PLUS class; own 6 with opponent 5 gives
    // the own class.
    if (own_weak >= 6) {
        self_atari_class = CandidateFlag::SELF_ATARI_OWN_WEAK_6_PLUS;
    } else if (opponent_weak == 0) {
        self_atari_class = CandidateFlag::SELF_ATARI_NO_WEAK_STRING;
    } else if (opponent_weak <= 4) {
        self_atari_class = CandidateFlag::SELF_ATARI_OPPONENT_WEAK_1_TO_4;
    } else {
        self_atari_class = CandidateFlag::SELF_ATARI_OPPONENT_WEAK_5_PLUS;
    }
    add_candidate_flag(candidate, self_atari_class);
    if (candidate.flags & CandidateFlag::NEAR_LAST_MOVE) {
        add_candidate_flag(candidate, CandidateFlag::NEAR_LAST_MOVE_SELF_ATARI);
    }
    if (candidate.flags & CandidateFlag::SAVES_ANY) {
        add_candidate_flag(candidate, CandidateFlag::ESCAPE_SELF_ATARI);
    }
}
