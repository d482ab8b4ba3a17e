// The candidate moves that the prior model scores: every playable point and the pass.
#include "board/FastState.h"

std::vector<int> FastState::legal_moves(int color) const {
    std::vector<int> moves;
    moves.reserve(static_cast<std::size_t>(empty_count) + 1);
    for (int i = 0; i < empty_count; i++) {
        const int vertex = empty_list[i];
        if (vertex != ko_square && !is_suicide(vertex, color)) {
            moves.push_back(vertex);
        }
    }
    moves.push_back(PASS);
    return moves;
}
