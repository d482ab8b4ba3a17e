#include "board/FastState.h"

#include <cmath>

#include "board/Logging.h"
#include "board/ZobristKeys.h"

void FastState::play_move(int color, int vertex) {
    if (vertex == PASS || vertex == RESIGN) {
        play_pass_steps();
        return;
    }
    bool captured = false;
    ko_square = HashedBoard::place_stone(color, vertex, captured);
    prev_move = last_move;
    last_was_capture = captured;
    last_move = vertex;
    movenum++;
    // The turn key flips only when the turn really changes: if black plays while white is to move,
    // white stays to move.
    if (color == to_move) {
        hash ^= ZOBRIST_BLACK_TO_MOVE;
    }
    to_move = !color;
    if (passes > 0) {
        set_passes(0);
    }
}

bool FastState::is_scorable_komi(float komi) {
    constexpr float MAX_KOMI = static_cast<float>(MAX_BOARD_SIZE * MAX_BOARD_SIZE);
    return std::fabs(komi) <= MAX_KOMI;  // false for NaN too
}

void FastState::play_move(int vertex) {
    play_move(to_move, vertex);
}

void FastState::give_turn_to(int color) {
    if (color != to_move) {
        to_move = color;
        hash ^= ZOBRIST_BLACK_TO_MOVE;
    }
}

bool FastState::is_legal_stone(int color, int vertex) const {
    // The ko point binds only the side to move, and only when it would retake: the point is
    // surrounded by the other colour. After a pass the capturer is to move and fills it.
    const bool surrounded = count_neighbors(!color, vertex) == 4;
    if (color == to_move && vertex == ko_square && surrounded) {
        return false;
    }
    return !is_suicide(vertex, color);
}

void FastState::set_passes(int count) {
    const int clamped = count < 0 ? 0 : count > 4 ? 4 : count;
    // The old key must leave before `passes` is overwritten. A fifth pass is clamped to 4, and the
    // two equal keys cancel.
    hash ^= ZobristKeys::pass_keys[passes] ^ ZobristKeys::pass_keys[clamped];
    passes = clamped;
}

void FastState::play_pass_steps() {
    movenum++;
    prev_move = last_move;
    last_was_capture = false;
    last_move = PASS;
    hash ^= ZOBRIST_BLACK_TO_MOVE;
    to_move = !to_move;
    // The ko square stays: the ko point is still recorded after the opponent passes.
    set_passes(passes + 1);
}

void FastState::print_state() const {
    log_printf("\nPasses: %d            Black (X) Prisoners: %d\n", passes, prisoners[BLACK]);
    log_printf("%s", to_move == WHITE ? "White (O) to move" : "Black (X) to move");
    log_printf("    White (O) Prisoners: %d\n", prisoners[WHITE]);
    print_board(last_move);
    log_printf("Hash: %llX Ko-Hash: %llX\n\n", static_cast<unsigned long long>(hash),
               static_cast<unsigned long long>(ko_hash));
}
