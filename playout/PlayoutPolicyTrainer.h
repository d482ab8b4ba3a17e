// The playout-policy trainers: reinforcement (rltune) and supervised (sltune) training of the
// live playout weights from a collection of SGF games.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/FastState.h"
#include "board/GameClock.h"
#include "playout/PlayoutDecision.h"

class SgfNode;

// rltune: for positions of games with a known winner, moves the weights so that the playouts'
// estimate of black's chance comes closer to the result. One step per position drawn.
class RlTuner {
public:
    static constexpr int REPORT_INTERVAL = 10000;
    static constexpr int PLAYOUTS = 512;

    // `games` must not be empty. Every `report_interval` positions the error is reported and
    // the weights are saved as `file_prefix`, the count and ".txt".
    explicit RlTuner(std::vector<std::string> games, int report_interval = REPORT_INTERVAL,
                     std::string file_prefix = "rltune_");

    // Draws one game and one position of it; a game without a known winner is dropped without
    // counting (false). Otherwise estimates black's chance by PLAYOUTS playouts, gathers the
    // gradient of PLAYOUTS recorded playouts, makes one optimizer step on the live weights,
    // counts the position and reports when the count reaches a multiple of the interval (true).
    // Runs every playout on the calling thread.
    bool step();

    int positions() const { return positions_used; }

private:
    std::vector<std::string> games;
    int report_interval;
    std::string file_prefix;
    int positions_used = 0;
    double squared_error_sum = 0.0;
    ClockStamp interval_start;
    FastState scratch;
    std::vector<PlayoutDecision> decisions;

    void report();
};

// sltune: moves the weights so that the policy gives more probability to the moves played in
// the games, and reports how often its favourite was the move played.
class SlTuner {
public:
    static constexpr int BATCH_GAMES = 128;
    static constexpr int REPORT_INTERVAL = 16384;

    // `games` must not be empty. Every `report_interval` games (checked after each batch) the
    // accuracy is printed and the weights are saved as `file_prefix`, the count and ".txt".
    explicit SlTuner(std::vector<std::string> games, int batch_games = BATCH_GAMES,
                     int report_interval = REPORT_INTERVAL, std::string file_prefix = "sltune_");

    // One batch: records every main-line move of `batch_games` drawn games (a game that fails to
    // load is skipped but counted), adds their gradient, makes one optimizer step with d = 1,
    // clears the gradient and writes "." to standard output; at a multiple of the interval the
    // accuracy line follows and the weights are saved.
    void batch();

    int games_drawn() const { return drawn; }

private:
    std::vector<std::string> games;
    int batch_games;
    int report_interval;
    std::string file_prefix;
    int drawn = 0;
    std::int32_t correct = 0;
    std::int32_t total = 0;
    FastState scratch;
    std::vector<PlayoutDecision> decisions;

    void record_game(const std::string& text);
    void report();
};

// rltune's position index from the 64-bit draw x for a main line of `length` built positions:
// ((x >> 48) x (length mod 65536)) >> 16, below `length` (0 when it is 0).
int rltune_position_index(std::uint64_t x, int length);

// The main-line nodes below the root that have a position: fewer than the main line's length
// when the game's load failed part way.
int built_line_length(const SgfNode& root);

// Whether the trainers can draw from the collection: rltune needs a game whose winner is known,
// sltune a game that loads without error and has a move. Each loads games until one qualifies.
bool has_game_with_known_winner(const std::vector<std::string>& games);
bool has_game_with_moves(const std::vector<std::string>& games);

// The commands. Each splits the file into games and reports their number, refuses (raising
// std::runtime_error with a message) a file that cannot be opened or holds no usable game,
// then sets every playout weight to 1.0 and trains without end: they never return otherwise.
[[noreturn]] void rltune(const std::string& file_name);
[[noreturn]] void sltune(const std::string& file_name);
