// The GTP command handlers, one per command word, grouped by the file that defines them.
#pragma once

#include <string>

class GameState;

// Every handler gets the game, the answer id (-1 for none) and the cleaned command text,
// whose first word is the command word itself; it writes at most one answer and must answer
// bad arguments with a failure, never end the program on them.
using GtpHandler = void (*)(GameState& game, int id, const std::string& command);

// Playouts behind the Monte-Carlo win rate: the one mc_winrate answers and the one winrate
// blends with the value network's.
constexpr int WIN_RATE_PLAYOUTS = 512;

// ProtocolCommands.cpp: what a controller asks about the engine itself.
void gtp_known_command(GameState& game, int id, const std::string& command);
void gtp_list_commands(GameState& game, int id, const std::string& command);

// GameCommands.cpp: setting up and conducting the game.
void gtp_boardsize(GameState& game, int id, const std::string& command);
void gtp_clear_board(GameState& game, int id, const std::string& command);
void gtp_komi(GameState& game, int id, const std::string& command);
void gtp_play(GameState& game, int id, const std::string& command);
void gtp_undo(GameState& game, int id, const std::string& command);
void gtp_showboard(GameState& game, int id, const std::string& command);
void gtp_time_settings(GameState& game, int id, const std::string& command);
void gtp_kgs_time_settings(GameState& game, int id, const std::string& command);
void gtp_kgs_chat(GameState& game, int id, const std::string& command);
void gtp_kgs_game_over(GameState& game, int id, const std::string& command);

// RecordCommands.cpp: handicap stones and SGF game records.
void gtp_fixed_handicap(GameState& game, int id, const std::string& command);
void gtp_place_free_handicap(GameState& game, int id, const std::string& command);
void gtp_set_free_handicap(GameState& game, int id, const std::string& command);
void gtp_loadsgf(GameState& game, int id, const std::string& command);
void gtp_printsgf(GameState& game, int id, const std::string& command);

// ToolCommands.cpp: the data tools and the benchmarks; several of them write no answer.
void gtp_bench(GameState& game, int id, const std::string& command);
void gtp_tune(GameState& game, int id, const std::string& command);
// The capture prover over every group, on a copy of the game; "=" once the scan is done.
void gtp_pn(GameState& game, int id, const std::string& command);
// The playout-policy trainers: no answer; they never end unless they refuse their file.
void gtp_rltune(GameState& game, int id, const std::string& command);
void gtp_sltune(GameState& game, int id, const std::string& command);

// Opening library from the SGF collection named by the first argument, written as BookData.h.
void gtp_bookgen(GameState& game, int id, const std::string& command);
// Network training records from the SGF collection named by the first argument, written to
// files in the working directory; optional counts after it choose the sampling.
void gtp_nettune(GameState& game, int id, const std::string& command);
// Both networks timed over the thread pool on the game's position; answers when done.
void gtp_netbench(GameState& game, int id, const std::string& command);

// SearchCommands.cpp: the commands that search (move generation, self-play, pondering after a
// clock report) and the win-rate estimates.
void gtp_genmove(GameState& game, int id, const std::string& command);
void gtp_kgs_genmove_cleanup(GameState& game, int id, const std::string& command);
void gtp_go(GameState& game, int id, const std::string& command);
void gtp_auto(GameState& game, int id, const std::string& command);
void gtp_time_left(GameState& game, int id, const std::string& command);
void gtp_vn_winrate(GameState& game, int id, const std::string& command);
void gtp_winrate(GameState& game, int id, const std::string& command);

// EngineCommands.cpp: scores, the Monte-Carlo win rate, dead and alive strings, the influence and
// policy maps.
void gtp_mc_score(GameState& game, int id, const std::string& command);
void gtp_final_score(GameState& game, int id, const std::string& command);
void gtp_mc_winrate(GameState& game, int id, const std::string& command);
void gtp_final_status_list(GameState& game, int id, const std::string& command);
void gtp_influence(GameState& game, int id, const std::string& command);
// Answers, then prints the mean policy of the position as a per-mille board.
void gtp_heatmap(GameState& game, int id, const std::string& command);

namespace GtpDriver {
// The stones of every string that the playouts (256 of them, on this thread) judge alive, or
// dead: one line per string with the coordinates of its stones (Board::string_stones_text),
// the lines in byte order, no line break after the last.
std::string group_status_list(GameState& game, bool alive);
}  // namespace GtpDriver
