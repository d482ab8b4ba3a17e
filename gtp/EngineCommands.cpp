// The analysis commands that need no search tree: scores, Monte-Carlo win rate, dead and alive
// strings, the influence map, the policy network's map.
#include <algorithm>
#include <bitset>
#include <string>
#include <vector>

#include "board/GameState.h"
#include "gtp/GtpCommands.h"
#include "gtp/GtpOutput.h"
#include "network/Network.h"
#include "playout/Playout.h"

namespace {

// Black's lead as GTP writes a result; within a tenth of a point of 0 it is a draw.
void answer_score(int id, float score) {
    const double lead = score;
    if (lead < -0.1) {
        gtp_printf(id, "W+%3.1f", -lead);
    } else if (lead > 0.1) {
        gtp_printf(id, "B+%3.1f", lead);
    } else {
        gtp_printf(id, "0");
    }
}

}  // namespace

namespace GtpDriver {

std::string group_status_list(GameState& game, bool alive) {
    const std::bitset<MAX_SQUARES> dead = game.find_dead_stones(nullptr);
    std::vector<std::string> strings;
    for (int v = 0; v < game.num_squares; v++) {
        const int color = game.get_color(v);
        if ((color == BLACK || color == WHITE) && dead[v] != alive) {
            strings.push_back(game.string_stones_text(v));
        }
    }
    // Every stone of a string gives the same text: one entry per string remains.
    std::sort(strings.begin(), strings.end());
    strings.erase(std::unique(strings.begin(), strings.end()), strings.end());
    std::string list;
    for (const std::string& text : strings) {
        if (!list.empty()) {
            list += '\n';
        }
        list += text;
    }
    return list;
}

}  // namespace GtpDriver

void gtp_mc_score(GameState& game, int id, const std::string&) {
    answer_score(id, game.quick_score(game.get_komi()));
}

void gtp_final_score(GameState& game, int id, const std::string&) {
    answer_score(id, game.final_score(nullptr, true));
}

void gtp_mc_winrate(GameState& game, int id, const std::string&) {
    gtp_printf(id, "%f", static_cast<double>(Playout::mc_owner(game, WIN_RATE_PLAYOUTS, nullptr)));
}

void gtp_final_status_list(GameState& game, int id, const std::string& command) {
    if (command.find("alive") != std::string::npos) {
        gtp_printf(id, "%s", GtpDriver::group_status_list(game, true).c_str());
    } else if (command.find("dead") != std::string::npos) {
        gtp_printf(id, "%s", GtpDriver::group_status_list(game, false).c_str());
    } else {
        // Seki and any other status: no strings.
        gtp_printf(id, "%s", "");
    }
}

void gtp_influence(GameState& game, int id, const std::string&) {
    gtp_printf(id, "%s", "");
    game.print_map(game.influence_map());
}

void gtp_heatmap(GameState& game, int id, const std::string&) {
    gtp_printf(id, "%s", "");
    Network& network = Network::get_instance();
    network.print_policy_map(game, network.evaluate_policy(game, SYMMETRY_MEAN, -1), false);
}
