// Gathering the prior-model trainer's teams from a collection of game records.
#pragma once

#include <string>
#include <vector>

#include "playout/TuneTeam.h"

class HistoryState;
class SgfNode;

struct GatherCounts {
    int games = 0;         // game texts in the file
    int usable_games = 0;  // of them, those that hold at least one property or node
};

// Appends a team for every sampled position of every game of the file (about a third of the
// main-line positions, drawn from the calling thread's RandomSource, and the pass teams at the
// end of games that do not end with a pass) and prints the progress through log_printf. Each
// sampled position costs 64 ownership playouts on the thread pool, so this is called from outside
// the pool only. Raises std::runtime_error "Error opening file" before anything is gathered.
GatherCounts gather_teams(const std::string& file_name, std::vector<TuneTeam>& teams);

// The teams of one game tree whose positions are built (`fully_built` false when loading it
// failed: then its main line ends at the last built node and it gives no end-of-game teams).
// `candidates` is the running total of candidates, raised by every team appended.
void gather_game_teams(const SgfNode& root, bool fully_built, std::vector<TuneTeam>& teams,
                       long long& candidates);

// The team of `position`: every legal move of the side to move with its features gathered on
// the given maps and the current ownership statistics, the winner the index of `played`, or -1
// when `played` is not among them.
TuneTeam make_team(const HistoryState& position, const std::vector<int>& influence,
                   const std::vector<int>& territory, int played);
