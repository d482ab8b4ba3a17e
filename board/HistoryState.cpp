/*
 * Keeps two parallel lists, ko hashes and position hashes, that begin with the starting position
 * and gain one entry per move played, so repetition is a plain search.
 */
#include "board/HistoryState.h"

#include <algorithm>

void HistoryState::new_game(int size, float new_komi) {
    setup(size);
    // The hashes read the board, so they must follow setup, and they must be current before the
    // histories take them below.
    hash = compute_hash();
    ko_hash = compute_ko_hash();
    komi = new_komi;
    handicap = 0;
    passes = 0;
    movenum = 0;
    ko_square = 0;
    last_move = 0;
    prev_move = 0;
    last_was_capture = false;
    ko_hash_history.clear();
    hash_history.clear();
    ko_hash_history.push_back(ko_hash);
    hash_history.push_back(hash);
}

void HistoryState::restart_game() {
    new_game(board_size, komi);
}

void HistoryState::play_move(int color, int vertex) {
    FastState::play_move(color, vertex);
    ko_hash_history.push_back(ko_hash);
    hash_history.push_back(hash);
}

void HistoryState::play_move(int vertex) {
    play_move(to_move, vertex);
}

bool HistoryState::repeats_position(uint64_t ko_hash_value) const {
    return std::find(ko_hash_history.rbegin(), ko_hash_history.rend(), ko_hash_value) !=
           ko_hash_history.rend();
}
