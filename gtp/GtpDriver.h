// The GTP executor: cleans one input line, reads its id and runs the command it names.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "board/ProgramVersion.h"

class GameState;

inline constexpr int GTP_PROTOCOL_VERSION = 2;

namespace GtpDriver {

// The commands that known_command and list_commands report, in list order. The executor
// also accepts a few more (exit and the tool commands), which it keeps unlisted.
inline constexpr std::array<std::string_view, 31> command_names = {
    "protocol_version", "name", "version", "quit", "known_command", "list_commands",
    "boardsize", "clear_board", "komi", "play", "genmove", "showboard", "undo",
    "final_score", "final_status_list", "time_settings", "time_left", "fixed_handicap",
    "place_free_handicap", "set_free_handicap", "loadsgf", "printsgf",
    "kgs-genmove_cleanup", "kgs-time_settings", "kgs-game_over", "influence", "mc_score",
    "mc_winrate", "vn_winrate", "winrate", "heatmap",
};

// Executes one raw input line on the game and writes at most one answer (none for an empty
// line or "#"). "quit" and "exit" end the process with exit code 0. Main thread only.
void run_command(GameState& game, std::string line);

// Answers a line that was longer than the input limit, of which `start` is what was kept, with
// a failure (with the line's id, if it began with one). Nothing of the line is executed.
void refuse_too_long(const std::string& start);

}  // namespace GtpDriver
