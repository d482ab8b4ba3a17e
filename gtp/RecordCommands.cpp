// The GTP commands for handicap stones and SGF game records.
#include <string>

#include "board/GameState.h"
#include "gtp/GtpArguments.h"
#include "gtp/GtpCommands.h"
#include "gtp/GtpOutput.h"

namespace {

// Handicap stones start a game: placing them over a game in progress would mix them into its
// moves (and the placement restarts the history, so its moves could not be undone).
bool board_is_empty(const GameState& game) {
    return game.total_stones[BLACK] + game.total_stones[WHITE] == 0;
}

// The stone count of a handicap command; a number that cannot be read counts as 0.
int read_stone_count(const std::string& command) {
    std::istringstream words = argument_stream(command);
    int stones = 0;
    if (!(words >> stones)) {
        stones = 0;
    }
    return stones;
}

void answer_stone_list(const GameState& game, int id) {
    gtp_printf(id, "%s", game.stone_list_text().c_str());
}

}  // namespace

void gtp_fixed_handicap(GameState& game, int id, const std::string& command) {
    const int stones = read_stone_count(command);
    if (!board_is_empty(game)) {
        gtp_fail_printf(id, "board not empty");
        return;
    }
    if (!game.place_fixed_handicap(stones)) {
        gtp_fail_printf(id, "Not a valid number of handicap stones");
        return;
    }
    answer_stone_list(game, id);
}

void gtp_set_free_handicap(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    std::string vertex;
    while (words >> vertex) {
        if (!game.play_from_text("black", vertex)) {
            gtp_fail_printf(id, "illegal move");
            return;
        }
        game.set_handicap(game.get_handicap() + 1);
    }
    answer_stone_list(game, id);
}
