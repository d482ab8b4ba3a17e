/*
 * Runs a game as a current position with its history and clock beside it. Moves end up in
 * play_move(color, vertex), which lets HistoryState change the board and then records the result;
 * the text entry points make their checks before that call. Undo and redo copy a stored position
 * back over the current one and leave the history alone, so movenum and the index of the current
 * entry must agree.
 */
#include "board/GameState.h"

#include "board/Logging.h"

namespace {

constexpr int DEFAULT_CLOCK_SIZE = 19;
constexpr int32_t DEFAULT_BYO_STONES = 25;

// The column of a move text's letter: a to h, then j to z (no i); -1 for anything else.
int column_of_letter(char letter) {
    if (letter < 'a' || letter > 'z' || letter == 'i') {
        return -1;
    }
    // Letters after i move down by one, so h is 7 and j is 8.
    return letter - 'a' - (letter > 'i' ? 1 : 0);
}

}  // namespace

// With a byo-yomi time of 0 the stone count does not affect the budget, which treats this clock as
// absolute.
GameState::GameState()
    : clock(DEFAULT_CLOCK_SIZE, GameClock::DEFAULT_MAIN_TIME, 0, DEFAULT_BYO_STONES, 0) {}

GameState::GameState(const HistoryState& position) : GameState() {
    static_cast<HistoryState&>(*this) = position;
    restart_history();
}

void GameState::new_game(int size, float new_komi) {
    HistoryState::new_game(size, new_komi);
    game_history.clear();
    game_history.push_back(*this);
    clock.set_board_size(size);
    clock.reset();
    engine_color = BLACK;
}

void GameState::restart_game() {
    HistoryState::restart_game();
    game_history.clear();
    game_history.push_back(*this);
    clock.reset();
    engine_color = BLACK;
}

void GameState::restart_history() {
    // Zeroed before the push so that the stored entry 0 carries 0 too; going back to it restores
    // that number.
    movenum = 0;
    game_history.clear();
    game_history.push_back(*this);
}

void GameState::record_position(int color, int vertex) {
    // Relies on movenum counting the new move already. After ten moves and three undos a new move
    // makes it 8: entries 0 to 7 stay and this position becomes entry 8.
    game_history.truncate(static_cast<size_t>(movenum));
    game_history.push_back(*this, color, vertex);
}

void GameState::play_move(int color, int vertex) {
    HistoryState::play_move(color, vertex);
    if (vertex == RESIGN) {
        // Set before recording, because the history stores these fields and replays no board move
        // for a resignation.
        last_move = RESIGN;
        last_was_capture = false;
    }
    record_position(color, vertex);
}

void GameState::play_move(int vertex) {
    play_move(to_move, vertex);
}

void GameState::play_pass() {
    play_move(to_move, PASS);
}

void GameState::play_pass(int color) {
    give_turn_to(color);
    play_move(color, PASS);
}

std::optional<int> GameState::color_from_text(const std::string& color) {
    if (color == "w" || color == "white") {
        return WHITE;
    }
    if (color == "b" || color == "black") {
        return BLACK;
    }
    return std::nullopt;
}

std::optional<int> GameState::point_from_text(const std::string& vertex_text) const {
    if (vertex_text.size() < 2 || vertex_text[1] < '0' || vertex_text[1] > '9') {
        return std::nullopt;
    }
    // Upper-case letters are refused (the front end lower-cases its input).
    const int column = column_of_letter(vertex_text[0]);
    // The row's digits, up to the first other character. A number past every board size stays
    // past it, however many digits follow (no wrapping into a valid row).
    int row = 0;
    for (size_t i = 1; i < vertex_text.size() && vertex_text[i] >= '0' && vertex_text[i] <= '9'; i++) {
        row = row * 10 + (vertex_text[i] - '0');
        if (row > MAX_BOARD_SIZE) {
            row = MAX_BOARD_SIZE + 1;
        }
    }
    if (column < 0 || column >= board_size || row < 1 || row > board_size) {
        return std::nullopt;
    }
    // Rows count from 1 in the text and from 0 on the board: d4 is column 3, row 3.
    return vertex_at(column, row - 1);
}

bool GameState::play_text(const std::string& color_text, const std::string& vertex_text,
                          bool only_legal) {
    const std::optional<int> color = color_from_text(color_text);
    const std::optional<int> vertex = point_from_text(vertex_text);
    // The order matters: square may be read only once the vertex is known to exist.
    if (!color || !vertex || square[*vertex] != EMPTY) {
        return false;
    }
    if (only_legal && !is_legal_stone(*color, *vertex)) {
        return false;
    }
    play_move(*color, *vertex);
    return true;
}

bool GameState::play_from_text(const std::string& color, const std::string& vertex) {
    return play_text(color, vertex, false);
}

bool GameState::play_legal_from_text(const std::string& color, const std::string& vertex) {
    return play_text(color, vertex, true);
}

bool GameState::step_back() {
    // Also refuses when movenum has outrun the history, where the index below would lie past its
    // end.
    if (movenum == 0 || static_cast<size_t>(movenum) > game_history.size()) {
        return false;
    }
    revisit(game_history[static_cast<size_t>(movenum) - 1]);
    return true;
}

bool GameState::step_forward() {
    const size_t next = static_cast<size_t>(movenum) + 1;
    if (next >= game_history.size()) {
        return false;
    }
    revisit(game_history[next]);
    return true;
}

void GameState::rewind_to_start() {
    if (!game_history.empty()) {
        revisit(game_history.front());
    }
    movenum = 0;
}

void GameState::revisit(const HistoryState& position) {
    // The copy overwrites komi, so the game's value is held across it. The history, the clock and
    // engine_color lie outside HistoryState and are not turned back.
    const float game_komi = komi;
    static_cast<HistoryState&>(*this) = position;
    komi = game_komi;
}

void GameState::display_state() const {
    print_state();
    clock.print();
}

void GameState::set_time_control(int32_t main_time, int32_t byo_time, int32_t byo_stones,
                                 int32_t byo_periods) {
    // This is a new clock, so both sides start again with full time and counts, even in the middle
    // of a game.
    clock = GameClock(board_size, main_time, byo_time, byo_stones, byo_periods);
}

void GameState::set_time_left(int color, int32_t time, int32_t stones) {
    clock.set_remaining(color, time, stones);
}
