// The GTP commands for handicap stones and SGF game records.
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/FileReplacement.h"
#include "board/GameState.h"
#include "gtp/GtpArguments.h"
#include "gtp/GtpCommands.h"
#include "gtp/GtpOutput.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfWriter.h"

namespace {

// Handicap stones start a game: placing them over a game in progress would mix them into its
// moves (and the placement restarts the history, so its moves could not be undone).
bool board_is_empty(const GameState& game) {
    return game.total_stones[BLACK] + game.total_stones[WHITE] == 0;
}

// The stone count of a handicap command; a word that is no whole number ("4.5", "4x") counts
// as 0.
int read_stone_count(const std::string& command) {
    std::istringstream words = argument_stream(command);
    return read_whole<int>(words).value_or(0);
}

void answer_stone_list(const GameState& game, int id) {
    gtp_printf(id, "%s", game.stone_list_text().c_str());
}

// Fewer handicap stones than this are no handicap.
constexpr int MIN_FREE_STONES = 2;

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

void gtp_place_free_handicap(GameState& game, int id, const std::string& command) {
    const int stones = read_stone_count(command);
    if (!board_is_empty(game)) {
        gtp_fail_printf(id, "board not empty");
        return;
    }
    // At least two stones, and no more than half the board.
    const int size = game.get_board_size();
    if (stones < MIN_FREE_STONES || stones > size * size / 2) {
        gtp_fail_printf(id, "Not a valid number of handicap stones");
        return;
    }
    game.place_free_handicap(stones);
    answer_stone_list(game, id);
}

void gtp_set_free_handicap(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    std::vector<std::string> vertices;
    for (std::string vertex; words >> vertex;) {
        vertices.push_back(vertex);
    }
    // Without stones nothing is placed and the answer is the stone list, on any board.
    if (vertices.empty()) {
        answer_stone_list(game, id);
        return;
    }
    if (!board_is_empty(game)) {
        gtp_fail_printf(id, "board not empty");
        return;
    }
    // The stones go onto a copy: a refused list leaves the game as it was.
    GameState placed = game;
    for (const std::string& vertex : vertices) {
        if (!placed.play_legal_from_text("black", vertex)) {
            gtp_fail_printf(id, "illegal move");
            return;
        }
    }
    const int stones = static_cast<int>(vertices.size());
    // As the other placements do, the stones become the start position (move 0, white to
    // move after any), so a written record holds them as handicap stones.
    placed.set_handicap(stones);
    placed.restart_history();
    game = std::move(placed);
    answer_stone_list(game, id);
}

void gtp_loadsgf(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    std::string file_name;
    if (!(words >> file_name)) {
        gtp_fail_printf(id, "Missing filename.");
        return;
    }
    // The number of the first move that is not played, as GTP counts moves; without one, and
    // for 0 and below, every move of the main line is played.
    unsigned moves_played = UINT_MAX;
    std::string number;
    if (words >> number) {
        std::istringstream word(number);
        const std::optional<std::int64_t> move = read_whole<std::int64_t>(word);
        if (!move) {
            gtp_fail_printf(id, "syntax not understood");
            return;
        }
        if (*move >= 1 && *move <= std::int64_t{UINT_MAX}) {
            moves_played = static_cast<unsigned>(*move - 1);
        }
    }
    try {
        SgfNode record;
        // Only the replay needs the record's positions, and only its start: a long record then
        // costs memory in proportion to its length.
        record.load_file(file_name, 0, false);
        GameState loaded = record.replay_main_line(moves_played);
        // A record carries no clock: the one the controller set stays, started afresh for the
        // new position as a new game's clock is.
        loaded.clock = game.clock;
        loaded.clock.set_board_size(loaded.get_board_size());
        loaded.clock.reset();
        game = std::move(loaded);
    } catch (const std::exception&) {
        gtp_fail_printf(id, "cannot load file");
        return;
    }
    gtp_printf(id, "%s", "");
}

void gtp_printsgf(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    std::string file_name;
    const std::string record = SgfWriter::game_to_text(game, game.engine_color);
    if (!(words >> file_name)) {
        gtp_printf(id, "%s", without_empty_lines(record).c_str());
        return;
    }
    // A controller waits for an answer to every command, also when the record goes to a file.
    if (!replace_file_contents(file_name, record)) {
        gtp_fail_printf(id, "cannot write file");
        return;
    }
    gtp_printf(id, "%s", "");
}
