// The GTP commands that set up and conduct a game: size, clearing, komi, moves, undo, the
// board diagram, the clock, and the KGS commands without game logic.
#include <optional>
#include <string>

#include "board/GameState.h"
#include "gtp/GtpArguments.h"
#include "gtp/GtpCommands.h"
#include "gtp/GtpOutput.h"

namespace {

constexpr int MIN_SIZE = 2;

struct ClockSetting {
    std::int32_t main = 0;
    std::int32_t byo = 0;
    std::int32_t stones = 0;
    std::int32_t periods = 0;
};

// Main time, byo-yomi time (both in seconds) and a count, as time_settings and the Canadian and
// Japanese kinds of kgs-time_settings send them. Nothing when one of them cannot be read.
std::optional<ClockSetting> read_byo_yomi_setting(std::istream& words, bool periods) {
    const std::optional<std::int32_t> main = read_time_centis(words);
    const std::optional<std::int32_t> byo = read_time_centis(words);
    int count = 0;
    if (!main || !byo || !(words >> count)) {
        return std::nullopt;
    }
    ClockSetting setting{*main, *byo, 0, 0};
    (periods ? setting.periods : setting.stones) = count;
    return setting;
}

std::optional<ClockSetting> read_kgs_setting(std::istream& words) {
    std::string kind;
    if (!(words >> kind)) {
        return std::nullopt;
    }
    if (kind.find("none") != std::string::npos) {
        // Still a clock for the move budget: the one a game has before any time is set.
        return ClockSetting{GameClock::DEFAULT_MAIN_TIME, 0, 0, 0};
    }
    if (kind.find("absolute") != std::string::npos) {
        const std::optional<std::int32_t> main = read_time_centis(words);
        if (!main) {
            return std::nullopt;
        }
        return ClockSetting{*main, 0, 0, 0};
    }
    if (kind.find("canadian") != std::string::npos) {
        return read_byo_yomi_setting(words, false);
    }
    if (kind.find("byoyomi") != std::string::npos) {
        return read_byo_yomi_setting(words, true);
    }
    return std::nullopt;
}

void apply_clock_setting(GameState& game, int id, const std::optional<ClockSetting>& setting) {
    if (!setting) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    game.set_time_control(setting->main, setting->byo, setting->stones, setting->periods);
    gtp_printf(id, "%s", "");
}

}  // namespace

void gtp_boardsize(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    int size = 0;
    if (!(words >> size)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    if (size < MIN_SIZE || size > MAX_BOARD_SIZE) {
        gtp_fail_printf(id, "unacceptable size");
        return;
    }
    game.new_game(size, game.get_komi());
    gtp_printf(id, "%s", "");
}

void gtp_clear_board(GameState& game, int id, const std::string&) {
    game.restart_game();
    gtp_printf(id, "%s", "");
}

void gtp_komi(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    float komi = 0.0f;
    if (!(words >> komi)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    if (komi != game.get_komi()) {
        game.set_komi(komi);
    }
    gtp_printf(id, "%s", "");
}

void gtp_play(GameState& game, int id, const std::string& command) {
    // A controller's resignation is kept as a pass of the side to move, whoever it names.
    if (command.find("pass") != std::string::npos || command.find("resign") != std::string::npos) {
        game.play_pass();
        gtp_printf(id, "%s", "");
        return;
    }
    std::istringstream words = argument_stream(command);
    std::string color;
    std::string vertex;
    if (!(words >> color >> vertex)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    if (!game.play_from_text(color, vertex)) {
        gtp_fail_printf(id, "illegal move");
        return;
    }
    gtp_printf(id, "%s", "");
}

void gtp_undo(GameState& game, int id, const std::string&) {
    if (!game.step_back()) {
        gtp_fail_printf(id, "cannot undo");
        return;
    }
    gtp_printf(id, "%s", "");
}

void gtp_showboard(GameState& game, int id, const std::string&) {
    // The diagram is diagnostic output, not part of the answer.
    gtp_printf(id, "%s", "");
    game.display_state();
}

void gtp_time_settings(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    apply_clock_setting(game, id, read_byo_yomi_setting(words, false));
}

void gtp_kgs_time_settings(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    apply_clock_setting(game, id, read_kgs_setting(words));
}

void gtp_kgs_chat(GameState&, int id, const std::string&) {
    gtp_fail_printf(id, "I'm a go bot, not a chat bot.");
}

void gtp_kgs_game_over(GameState&, int id, const std::string&) {
    gtp_printf(id, "%s", "");
}
