// Dead stones found by playouts: what rarely keeps its colour to the end of a playout.
#include <bitset>

#include "board/FastState.h"
#include "playout/Playout.h"

namespace {

constexpr int DEAD_STONE_PLAYOUTS = 256;
// A point that keeps its colour in no more of the playouts than this is flagged.
constexpr int MAX_KEPT = 127;
// Two passes end a game. Passes beyond them change nothing on the board, but a copy with four
// would end its playouts before a move and leave every stone standing.
constexpr int ENDED_GAME_PASSES = 2;

}  // namespace

std::bitset<MAX_SQUARES> FastState::find_dead_stones(float* win_rate_out) const {
    std::array<int, MAX_SQUARES> kept{};
    float wins = 0.0f;
    FastState copy;  // assigned afresh for every playout, keeping its lists' capacity
    for (int i = 0; i < DEAD_STONE_PLAYOUTS; i++) {
        copy = *this;
        if (copy.passes > ENDED_GAME_PASSES) {
            copy.set_passes(ENDED_GAME_PASSES);
        }
        Playout playout;
        playout.play_to_end(copy, true, false, nullptr);
        wins += playout.score_fraction > 0.0f ? 1.0f : playout.score_fraction == 0.0f ? 0.5f : 0.0f;
        for (int y = 0; y < board_size; y++) {
            for (int x = 0; x < board_size; x++) {
                const int vertex = vertex_at(x, y);
                kept[vertex] += copy.square[vertex] == square[vertex] ? 1 : 0;
            }
        }
    }
    if (win_rate_out != nullptr) {
        *win_rate_out = wins * 0.00390625f;
    }
    std::bitset<MAX_SQUARES> dead;
    for (int y = 0; y < board_size; y++) {
        for (int x = 0; x < board_size; x++) {
            const int vertex = vertex_at(x, y);
            dead[vertex] = kept[vertex] <= MAX_KEPT;
        }
    }
    return dead;
}
