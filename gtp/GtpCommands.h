// The GTP command handlers, one per command word, grouped by the file that defines them.
#pragma once

#include <string>

class GameState;

// Every handler gets the game, the answer id (-1 for none) and the cleaned command text,
// whose first word is the command word itself; it writes at most one answer and must answer
// bad arguments with a failure, never end the program on them.
using GtpHandler = void (*)(GameState& game, int id, const std::string& command);

// ProtocolCommands.cpp: what a controller asks about the engine itself.
void gtp_known_command(GameState& game, int id, const std::string& command);
void gtp_list_commands(GameState& game, int id, const std::string& command);

// ToolCommands.cpp: the data tools and the benchmarks; several of them write no answer.
void gtp_bench(GameState& game, int id, const std::string& command);

// EngineCommands.cpp: scores, the Monte-Carlo win rate, dead and alive strings, the influence map.
void gtp_mc_score(GameState& game, int id, const std::string& command);
void gtp_final_score(GameState& game, int id, const std::string& command);
void gtp_mc_winrate(GameState& game, int id, const std::string& command);
void gtp_final_status_list(GameState& game, int id, const std::string& command);
void gtp_influence(GameState& game, int id, const std::string& command);

namespace GtpDriver {
// The stones of every string that the playouts (256 of them, on this thread) judge alive, or
// dead: one line per string with the coordinates of its stones (Board::string_stones_text),
// the lines in byte order, no line break after the last.
std::string group_status_list(GameState& game, bool alive);
}  // namespace GtpDriver
