// The game the GTP front end plays on: the position, every position of the game for undo and
// redo, the game clock, and the text entry point for moves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/GameClock.h"
#include "board/GameHistory.h"
#include "board/HistoryState.h"

class GameState : public HistoryState {
public:
    // No board until new_game; the clock is 30 minutes absolute on 19x19.
    GameState();
    // A game that starts from the given position (its move number becomes 0).
    explicit GameState(const HistoryState& position);

    void new_game(int size, float new_komi);
    void restart_game();
    // The current position becomes the only entry of the game history, at move number 0.
    void restart_history();

    // HistoryState::play_move (a resignation is remembered as the last move), then the game
    // history drops the positions that had been undone and appends this one.
    void play_move(int color, int vertex);
    void play_move(int vertex);
    // A pass for the side to move, recorded like play_move.
    void play_pass();
    // A pass of `color`: that colour is given the turn first, so the pass is its own and the
    // other colour is to move after it.
    void play_pass(int color);

    // BLACK for "b" or "black", WHITE for "w" or "white" (lower case), nothing for any other text.
    static std::optional<int> color_from_text(const std::string& color);

    // A move given as colour text (color_from_text) and vertex text ("d4": a lower-case
    // letter without i, then the row number). False, with nothing changed, for any other colour,
    // a malformed or off-board vertex or an occupied point. Suicide, ko and superko are not tested.
    bool play_from_text(const std::string& color, const std::string& vertex);
    // As play_from_text, and false too for a stone that FastState::is_legal_stone refuses
    // (a suicide, an immediate ko recapture): the moves a controller may send.
    bool play_legal_from_text(const std::string& color, const std::string& vertex);

    // Undo and redo within the game history, which they leave as it is, and so does the komi.
    // False at either end.
    bool step_back();
    bool step_forward();
    void rewind_to_start();

    // The position, then the clocks, through log_printf.
    void display_state() const;

    // Replaces the clock (all times in centiseconds).
    void set_time_control(int32_t main_time, int32_t byo_time, int32_t byo_stones, int32_t byo_periods);
    // A controller's report of the colour's time left.
    void set_time_left(int color, int32_t time, int32_t stones);

    // ---- Handicap placement (board/Handicap.cpp) ----
    // Each stone is played as a black move, so hashes, prisoners and the side to move follow.

    // n black stones on the star points, then white to move, handicap n and the game history
    // restarted at this position (move 0). False, with nothing changed, unless 2 <= n <= 9, the
    // board is at least 7x7 (odd and larger than 7x7 for five or more) and holds no stone.
    bool place_fixed_handicap(int n);
    // Up to n black stones on grid points whose 3x3 area is empty (boards of 19x19 and larger
    // have a grid); returns how many were placed. Leaves the side to move, the handicap count
    // and the history as the moves left them.
    int place_grid_handicap(int n);
    // n black stones, capped at half the board: fixed points first, then grid points, and a
    // search for black picks each stone still missing. Then white to move (unless n is 0),
    // handicap n and the history restarted.
    void place_free_handicap(int n);

    // ---- Data ----

    // Entry k is the position after k moves; entry movenum is the current one, later entries
    // are positions undone and still available for redo.
    GameHistory game_history;
    GameClock clock;
    // The colour of the engine's latest generated move in this game, BLACK before any: the
    // player a written record names as the engine. A new game starts it afresh.
    int engine_color = BLACK;

private:
    // Drops the undone positions and appends this one, reached by the move given.
    void record_position(int color, int vertex);
    // The point a vertex text names on this board, or nothing for a malformed or off-board text.
    std::optional<int> point_from_text(const std::string& vertex) const;
    bool play_text(const std::string& color, const std::string& vertex, bool only_legal);
    // Back or forward to a position of the game history. The komi belongs to the game, not to
    // a position: the one set last stays in force (controllers set it after clear_board, so
    // the first position holds the one before).
    void revisit(const HistoryState& position);
};
