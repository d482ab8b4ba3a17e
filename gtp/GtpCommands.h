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

// SearchCommands.cpp: the commands that search (move generation, self-play, pondering after a
// clock report) and the win-rate estimates.
void gtp_genmove(GameState& game, int id, const std::string& command);
void gtp_kgs_genmove_cleanup(GameState& game, int id, const std::string& command);
void gtp_go(GameState& game, int id, const std::string& command);
void gtp_auto(GameState& game, int id, const std::string& command);
void gtp_time_left(GameState& game, int id, const std::string& command);
void gtp_vn_winrate(GameState& game, int id, const std::string& command);
void gtp_winrate(GameState& game, int id, const std::string& command);
