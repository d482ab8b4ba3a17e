// The GTP commands that set up and conduct a game: size, clearing, komi, moves, undo, the
// board diagram, the clock, and the KGS commands without game logic.
#include <algorithm>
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

// A time of a clock setting, in centiseconds: a clock cannot start below zero.
std::optional<std::int32_t> read_setting_time(std::istream& words) {
    const std::optional<std::int32_t> time = read_time_centis(words);
    if (!time || *time < 0) {
        return std::nullopt;
    }
    return time;
}

// Main time, byo-yomi time (both in seconds) and a count, as time_settings and the Canadian and
// Japanese kinds of kgs-time_settings send them. Nothing when one of them cannot be read or
// is below zero.
std::optional<ClockSetting> read_byo_yomi_setting(std::istream& words, bool periods) {
    const std::optional<std::int32_t> main = read_setting_time(words);
    const std::optional<std::int32_t> byo = read_setting_time(words);
    const std::optional<std::int32_t> count = read_whole<std::int32_t>(words);
    if (!main || !byo || !count || *count < 0) {
        return std::nullopt;
    }
    ClockSetting setting{*main, *byo, 0, 0};
    (periods ? setting.periods : setting.stones) = *count;
    return setting;
}

std::optional<ClockSetting> read_kgs_setting(std::istream& words) {
    std::string kind;
    if (!(words >> kind)) {
        return std::nullopt;
    }
    if (kind == "none") {
        // Still a clock for the move budget: the one a game has before any time is set.
        return ClockSetting{GameClock::DEFAULT_MAIN_TIME, 0, 0, 0};
    }
    if (kind == "absolute") {
        const std::optional<std::int32_t> main = read_setting_time(words);
        if (!main) {
            return std::nullopt;
        }
        return ClockSetting{*main, 0, 0, 0};
    }
    if (kind == "canadian") {
        return read_byo_yomi_setting(words, false);
    }
    if (kind == "byoyomi") {
        return read_byo_yomi_setting(words, true);
    }
    return std::nullopt;
}

// A letter and then digits only: the shape of a vertex, on whatever board ("z99" too).
bool is_vertex_word(const std::string& word) {
    if (word.size() < 2 || word[0] < 'a' || word[0] > 'z') {
        return false;
    }
    return std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; });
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
    const std::optional<int> size = read_whole<int>(words);
    if (!size) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    if (*size < MIN_SIZE || *size > MAX_BOARD_SIZE) {
        gtp_fail_printf(id, "unacceptable size");
        return;
    }
    game.new_game(*size, game.get_komi());
    gtp_printf(id, "%s", "");
}

void gtp_clear_board(GameState& game, int id, const std::string&) {
    game.restart_game();
    gtp_printf(id, "%s", "");
}

void gtp_komi(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    const std::optional<float> komi = read_real(words);
    if (!komi || !FastState::is_scorable_komi(*komi)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    if (*komi != game.get_komi()) {
        game.set_komi(*komi);
    }
    gtp_printf(id, "%s", "");
}

void gtp_play(GameState& game, int id, const std::string& command) {
    std::istringstream words = argument_stream(command);
    std::string color_word;
    std::string vertex;
    if (!(words >> color_word >> vertex)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    // A controller's resignation is kept as a pass of the colour that resigned.
    const bool pass = vertex == "pass" || vertex == "resign";
    if (!pass && !is_vertex_word(vertex)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    const std::optional<int> color = GameState::color_from_text(color_word);
    if (!color) {
        gtp_fail_printf(id, "illegal move");
        return;
    }
    if (pass) {
        game.play_pass(*color);
    } else if (!game.play_legal_from_text(color_word, vertex)) {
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
