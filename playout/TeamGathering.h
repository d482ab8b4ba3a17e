// Gathering the prior-model trainer's teams from a collection of game records.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "playout/TuneTeam.h"

class HistoryState;
class OwnershipStats;
struct PriorMaps;

struct GatherCounts {
    int games = 0;         // game texts in the file
    int usable_games = 0;  // of them, those that hold at least one property or node
};

// Appends a team for every sampled position of every game of the file (about a third of the
// main-line positions, drawn from the calling thread's RandomSource, and the pass teams at the
// end of games that do not end with a pass) and prints the progress through log_printf. Each
// sampled position costs 64 ownership playouts; the positions are described Settings::threads at
// a time on the thread pool, so this is called from outside the pool only. The teams come in the
// order of the games and of their positions whatever the thread count. Raises std::runtime_error
// "Error opening file" before anything is gathered.
GatherCounts gather_teams(const std::string& file_name, std::vector<TuneTeam>& teams);
// The game trees of one round hold their positions until the round's positions are described;
// a round ends early once its trees hold this much, so that memory follows the cap and not the
// collection (a round of long records could otherwise hold many times one game's cap).
constexpr std::size_t ROUND_POSITION_BYTES = std::size_t{512} << 20;

// The same for game texts already cut from a collection (SgfReader::split_file); `round_bytes`
// as ROUND_POSITION_BYTES. The teams do not depend on where the rounds end.
GatherCounts gather_game_texts(const std::vector<std::string>& games, std::vector<TuneTeam>& teams,
                               std::size_t round_bytes = ROUND_POSITION_BYTES);

// The team of `position`: every legal move of the side to move with its features gathered on
// the given maps and ownership statistics, the winner the index of `played`, or -1 when `played`
// is not among them.
TuneTeam make_team(const HistoryState& position, const PriorMaps& maps, const OwnershipStats& ownership,
                   int played);
