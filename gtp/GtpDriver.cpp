#include "gtp/GtpDriver.h"

#include <cstdlib>

#include "gtp/GtpCommands.h"
#include "gtp/GtpLine.h"
#include "gtp/GtpOutput.h"

namespace {

struct CommandWord {
    std::string_view word;
    GtpHandler handler;
};

// Tried in this order; the first word that the command text starts with wins. The handlers
// are defined in the files named beside them.
constexpr std::array<CommandWord, 38> COMMAND_WORDS = {{
    {"known_command", gtp_known_command},     // ProtocolCommands.cpp
    {"list_commands", gtp_list_commands},     // ProtocolCommands.cpp
    {"boardsize", gtp_boardsize},             // GameCommands.cpp
    {"clear_board", gtp_clear_board},         // GameCommands.cpp
    {"komi", gtp_komi},                       // GameCommands.cpp
    {"play", gtp_play},                       // GameCommands.cpp
    {"genmove", gtp_genmove},                 // SearchCommands.cpp
    {"kgs-genmove_cleanup", gtp_kgs_genmove_cleanup}, // SearchCommands.cpp
    {"undo", gtp_undo},                       // GameCommands.cpp
    {"showboard", gtp_showboard},             // GameCommands.cpp
    {"mc_score", gtp_mc_score},               // EngineCommands.cpp
    {"final_score", gtp_final_score},         // EngineCommands.cpp
    {"vn_winrate", gtp_vn_winrate},           // SearchCommands.cpp
    {"mc_winrate", gtp_mc_winrate},           // EngineCommands.cpp
    {"winrate", gtp_winrate},                 // SearchCommands.cpp
    {"final_status_list", gtp_final_status_list}, // EngineCommands.cpp
    {"time_settings", gtp_time_settings},     // GameCommands.cpp
    {"time_left", gtp_time_left},             // SearchCommands.cpp
    {"auto", gtp_auto},                       // SearchCommands.cpp
    {"bench", gtp_bench},                     // ToolCommands.cpp
    {"go", gtp_go},                           // SearchCommands.cpp
    {"influence", gtp_influence},             // EngineCommands.cpp
    {"heatmap", gtp_heatmap},                 // EngineCommands.cpp
    {"fixed_handicap", gtp_fixed_handicap},   // RecordCommands.cpp
    {"place_free_handicap", gtp_place_free_handicap}, // RecordCommands.cpp
    {"set_free_handicap", gtp_set_free_handicap}, // RecordCommands.cpp
    {"loadsgf", gtp_loadsgf},                 // RecordCommands.cpp
    {"kgs-chat", gtp_kgs_chat},               // GameCommands.cpp
    {"kgs-game_over", gtp_kgs_game_over},     // GameCommands.cpp
    {"kgs-time_settings", gtp_kgs_time_settings}, // GameCommands.cpp
    {"tune", gtp_tune},                       // ToolCommands.cpp
    {"pn", gtp_pn},                           // ToolCommands.cpp
    {"nettune", gtp_nettune},                 // ToolCommands.cpp
    {"netbench", gtp_netbench},               // ToolCommands.cpp
    {"bookgen", gtp_bookgen},                 // ToolCommands.cpp
    {"printsgf", gtp_printsgf},               // RecordCommands.cpp
    {"rltune", gtp_rltune},                   // ToolCommands.cpp
    {"sltune", gtp_sltune},                   // ToolCommands.cpp
}};

// A command word names the command only as a whole word: "goodbye" is not "go".
bool starts_with_word(std::string_view text, std::string_view word) {
    return text.starts_with(word) && (text.size() == word.size() || text[word.size()] == ' ');
}

}  // namespace

namespace GtpDriver {

void run_command(GameState& game, std::string line) {
    const std::string cleaned = clean_line(line);
    if (cleaned.empty()) {
        return;
    }
    if (cleaned == "exit") {
        std::exit(0);
    }
    if (cleaned == "#") {
        return;
    }
    const auto [id, text] = split_id(cleaned);

    if (text == "protocol_version") {
        gtp_printf(id, "%d", GTP_PROTOCOL_VERSION);
        return;
    }
    if (text == "name") {
        gtp_printf(id, "Vantok");
        return;
    }
    if (text == "version") {
        gtp_printf(id, "%s", PROGRAM_VERSION);
        return;
    }
    if (text == "quit") {
        gtp_printf(id, "%s", "");
        std::exit(0);
    }
    for (const auto& [word, handler] : COMMAND_WORDS) {
        if (starts_with_word(text, word)) {
            handler(game, id, text);
            return;
        }
    }
    gtp_fail_printf(id, "unknown command");
}

void refuse_too_long(const std::string& start) {
    gtp_fail_printf(split_id(clean_line(start)).id, "line too long");
}

}  // namespace GtpDriver
