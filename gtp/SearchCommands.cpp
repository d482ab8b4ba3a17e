// The GTP commands that make the engine think: move generation, self-play, clock reports with pondering, win rates.
#include <optional>
#include <sstream>

#include "board/GameState.h"
#include "board/Logging.h"
#include "gtp/GtpArguments.h"
#include "gtp/GtpCommands.h"
#include "gtp/GtpOutput.h"
#include "gtp/Settings.h"
#include "gtp/TerminalPrompt.h"
#include "network/Network.h"
#include "playout/Playout.h"
#include "search/UCTTree.h"

namespace {

// Shifts the komi by one point against `color` while it lives (when Settings::komi_adjust is
// set), and puts the game's komi back however the command ends.
class KomiAgainst {
public:
    KomiAgainst(GameState& komi_game, int color) : game(komi_game), komi(komi_game.get_komi()) {
        if (Settings::komi_adjust) {
            game.set_komi(color == WHITE ? komi - 1.0f : komi + 1.0f);
        }
    }
    ~KomiAgainst() { game.set_komi(komi); }

    KomiAgainst(const KomiAgainst&) = delete;
    KomiAgainst& operator=(const KomiAgainst&) = delete;

private:
    GameState& game;
    float komi;
};

// The search for one move, with its tree deleted before the move is played.
int search_move(GameState& game, int color, int flags) {
    UCTTree tree(game);
    return tree.search_move(color, flags);
}

// Searches on the opponent's time until the next command arrives, unless the game is over by
// resignation or pondering is off. A person at the terminal gets the board and the prompt
// before it, and no report after it: that would come after their next command, before its
// answer.
void ponder_unless_resigned(GameState& game) {
    if (!Settings::ponder || game.get_last_move() == RESIGN) {
        return;
    }
    TerminalPrompt::show(game);
    UCTTree tree(game);
    tree.ponder(!TerminalPrompt::enabled());
}

// genmove and kgs-genmove_cleanup: the cleanup variant forgets earlier passes and avoids passing
// while other moves remain.
void generate_move(GameState& game, int id, const std::string& command, bool cleanup) {
    std::istringstream words(command);
    std::string word;
    words >> word;  // the command word
    if (!(words >> word)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    const std::optional<int> color = GameState::color_from_text(word);
    if (!color) {
        gtp_fail_printf(id, "syntax error");
        return;
    }
    const KomiAgainst komi(game, *color);
    if (cleanup) {
        game.set_passes(0);
    }
    const int move = search_move(game, *color, cleanup ? MOVE_AVOID_PASS : 0);
    game.play_move(*color, move);
    game.engine_color = *color;
    gtp_printf(id, "%s", game.move_to_text(move).c_str());
    ponder_unless_resigned(game);
}

}  // namespace

void gtp_genmove(GameState& game, int id, const std::string& command) {
    generate_move(game, id, command, false);
}

void gtp_kgs_genmove_cleanup(GameState& game, int id, const std::string& command) {
    generate_move(game, id, command, true);
}

void gtp_go(GameState& game, int, const std::string&) {
    game.engine_color = game.get_to_move();
    const int move = search_move(game, game.engine_color, 0);
    game.play_move(move);
    log_printf("%s\n", game.move_to_text(move).c_str());
}

void gtp_auto(GameState& game, int, const std::string&) {
    do {
        game.engine_color = game.get_to_move();
        const int move = search_move(game, game.engine_color, 0);
        game.play_move(move);
        game.display_state();
    } while (game.get_passes() < 2 && game.get_last_move() != RESIGN);
}

void gtp_time_left(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    std::string color_word;
    if (!(words >> color_word)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    // A time the clock cannot hold in centiseconds is refused, not wrapped. The time may be
    // below zero (a side over its time), a count of stones or periods never is: the clock would
    // budget a whole block for one move and then believe a fresh block had begun.
    const std::optional<std::int32_t> centis = read_time_centis(words);
    const std::optional<int> stones = read_whole<int>(words);
    if (!centis || !stones || *stones < 0) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    const std::optional<int> color = GameState::color_from_text(color_word);
    if (!color) {
        gtp_fail_printf(id, "Color in time adjust not understood.");
        return;
    }
    game.set_time_left(*color, *centis, *stones);
    gtp_printf(id, "%s", "");

    // The engine ponders while the side to move (the opponent) thinks: komi against the other one.
    const KomiAgainst komi(game, game.get_to_move() == BLACK ? WHITE : BLACK);
    ponder_unless_resigned(game);
}

void gtp_vn_winrate(GameState& game, int id, const std::string&) {
    gtp_printf(id, "%f", Network::get_instance().evaluate_value(game, SYMMETRY_MEAN));
}

void gtp_winrate(GameState& game, int id, const std::string&) {
    const float mc = Playout::mc_owner(game, WIN_RATE_PLAYOUTS);
    const float vn = Network::get_instance().evaluate_value(game, SYMMETRY_MEAN);
    // The move number stands where the search passes the number of stones.
    gtp_printf(id, "%f", blend_winrates(game.get_movenum(), vn, mc));
}
