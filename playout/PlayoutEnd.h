// When a playout game ends and how it is counted: shared by the playouts and the benchmark.
#pragma once

#include <cstdlib>

#include "board/FastState.h"

namespace playout_end {

// No playout plays more moves than this; the benchmark's games stop at this move number.
inline int move_cap(int board_size) {
    return 2 * board_size * board_size;
}

// A stone lead of this size decides a game.
inline int decision_margin(int board_size) {
    return board_size * board_size / 3;
}

// Black's stone lead over white, less komi and handicap (their sum truncated toward zero), plus one.
inline int stone_lead(const FastState& position) {
    const int compensation = static_cast<int>(position.komi + static_cast<float>(position.handicap));
    return (position.total_stones[BLACK] - position.total_stones[WHITE]) - compensation + 1;
}

inline bool is_decided(const FastState& position) {
    return std::abs(stone_lead(position)) >= decision_margin(position.board_size);
}

// The quick area count, black's view: stones plus empty points whose four neighbours are all one
// colour's stones or border, less komi and handicap. One pass over the empty points.
inline float area_score(const FastState& position) {
    int black = position.total_stones[BLACK];
    int white = position.total_stones[WHITE];
    for (int i = 0; i < position.empty_count; i++) {
        const int word = position.neighbors[position.empty_list[i]];
        black += (word & 0x4) ? 1 : 0;
        white += (word & 0x40) ? 1 : 0;
    }
    return ((-position.komi - static_cast<float>(position.handicap)) + static_cast<float>(black))
           - static_cast<float>(white);
}

}  // namespace playout_end
