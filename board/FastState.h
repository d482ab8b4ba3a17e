// A position as the search, the playouts and the networks copy and play it: stones and hashes,
// komi, handicap, passes, the ko point and the last moves, without any history.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "board/HashedBoard.h"
#include "playout/MoveCandidate.h"
#include "playout/PlayoutDecision.h"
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
    // Any komi; whatever comes from outside (GTP, SGF) is first checked by is_scorable_komi.
    void set_komi(float new_komi) { komi = new_komi; }
    // Whether the engine can score a game under this komi: a finite number no larger in size
    // than the area of the largest board. Beyond that it means nothing, and the playouts'
    // integer scores would overflow.
    static bool is_scorable_komi(float komi);
    int get_handicap() const { return handicap; }
    void set_handicap(int stones) { handicap = stones; }
    int get_passes() const { return passes; }
    // Sets the count (kept within 0..4) and keeps the position hash in step: the hash carries
    // the key of the pass count, and a stale key would outlive the next stone (whose upkeep
    // only clears the current count's key).
    void set_passes(int count);
    int get_movenum() const { return movenum; }
    int get_last_move() const { return last_move; }
    int get_prev_move() const { return prev_move; }
    int get_ko_square() const { return ko_square; }
    // The side to move becomes `color`, with the position hash in step (unlike
    // Board::set_to_move). Hash histories keep their entries.
    void give_turn_to(int color);
    // Whether a stone of `color` on the empty point is allowed by the rules a controller's
    // moves must keep: not a suicide, and not a retaking of the simple ko by the side to move.
    bool is_legal_stone(int color, int vertex) const;

    std::string move_to_text(int vertex) const { return vertex_to_text(vertex); }
    // Passes, prisoners, side to move, the diagram and the hashes, through log_printf.
    void print_state() const;

    // ---- Scoring (board/Scoring.cpp) ----

    // Black's area score minus komi and handicap: positive when black is ahead. With
    // `remove_dead`, the stones flagged by find_dead_stones (256 playouts on this thread) are
    // taken off a copy first and black's win rate in those playouts goes to `win_rate_out` (when
    // given); without, `win_rate_out` is not written.
    float final_score(float* win_rate_out, bool remove_dead) const;

    // ---- Prior-model candidates (playout/LegalMoves.cpp) ----

    // Every empty point in empty-list order that is neither the ko point nor a suicide for
    // `color`, then PASS. No superko test and no eye test.
    std::vector<int> legal_moves(int color) const;

    // ---- Playout moves ----
    // The playout policy and the dead-stone estimate, defined in playout/PlayoutPolicy.cpp and
    // playout/DeadStones.cpp. Playout moves change the board only: no hashes, no history.

    // Chooses a move for `color`, which becomes the side to move, among the candidates near the
    // last move and, unless one of those is heavy enough, a few random non-eye moves and the pass;
    // plays it and returns it (PASS for a pass). With a recorder, the decision is appended to it.
    // Allocates nothing once the scratch lists have grown (the recorder grows).
    int play_policy_move(int color, std::vector<PlayoutDecision>* recorder);
    // The candidates the policy would weigh for `color` (the side to move), with `played` among
    // them (added as a random move if no source offers it), appended to `recorder` as one
    // decision whose choice is `played`. Plays nothing; consumes critical_points like a move.
    void record_policy_candidates(int color, std::vector<PlayoutDecision>& recorder, int played);
    // A random empty point where is_playable_non_eye holds, from a random start in the empty list
    // in a random direction; PASS when there is none.
    int random_move(int color);
    // Not the ko point, not an own eye as playouts see it (Board::is_playout_eye), and inside the
    // opponent's shape only when it captures. `color` is the side to move.
    bool is_playable_non_eye(int color, int vertex) const;
    // Runs 256 playouts on copies, on the calling thread, and flags every point whose colour at
    // the end differs from its colour now in at least 129 of them (empty points included). Black's
    // win rate, a tie counting half, goes to `win_rate_out`. The playouts add to OwnershipStats.
    std::bitset<MAX_SQUARES> find_dead_stones(float* win_rate_out = nullptr) const;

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
