// A position as the search, the playouts and the networks copy and play it: stones and hashes,
// komi, handicap, passes, the ko point and the last moves, without any history.
#pragma once

#include <string>
#include <vector>

#include "board/HashedBoard.h"
#include "playout/MoveCandidate.h"
#include "playout/RouletteEntry.h"

class FastState : public HashedBoard {
public:
    // Plays a stone on an empty point, a pass or a resignation (PASS or RESIGN, colour ignored),
    // with the hash upkeep and no legality test: a suicide removes its string again. Allocates
    // nothing.
    void play_move(int color, int vertex);
    // For the side to move.
    void play_move(int vertex);

    float get_komi() const { return komi; }
    void set_komi(float new_komi) { komi = new_komi; }
    int get_handicap() const { return handicap; }
    void set_handicap(int stones) { handicap = stones; }
    int get_passes() const { return passes; }
    // Changes only the count (kept within 0..4), not the position hash.
    void set_passes(int count) { passes = count < 0 ? 0 : count > 4 ? 4 : count; }
    int get_movenum() const { return movenum; }
    int get_last_move() const { return last_move; }
    int get_prev_move() const { return prev_move; }
    int get_ko_square() const { return ko_square; }

    std::string move_to_text(int vertex) const { return vertex_to_text(vertex); }
    // Passes, prisoners, side to move, the diagram and the hashes, through log_printf.
    void print_state() const;

    // ---- Scoring ----

    // ---- Playout moves ----

    // ---- Data ----

    float komi = 0.0f;
    int handicap = 0;  // scored as extra komi
    int passes = 0;    // consecutive passes, 0..4; indexes the pass keys
    // The point the side to move may not take back because of simple ko; PASS for none,
    // 0 (a border square) after a new game.
    int ko_square = 0;
    int movenum = 0;  // moves since the start, passes included
    int last_move = 0;
    bool last_was_capture = false;
    int prev_move = 0;
    // Scratch lists of the playout move generator, kept for their capacity.
    std::vector<MoveCandidate> candidates;
    std::vector<RouletteEntry> roulette;

protected:
    // The steps of a pass (or resignation): counters, side to move, pass keys.
    void play_pass_steps();
};
