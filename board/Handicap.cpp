// Handicap placement: star points, the grid of empty 3x3 areas, and stones chosen by search.
#include <algorithm>
#include <cstdint>

#include "board/GameState.h"
#include "search/UCTTree.h"

namespace {

constexpr int MIN_FIXED_STONES = 2;
constexpr int MAX_FIXED_STONES = 9;
// Below this size the star points are too close to the edge and to each other.
constexpr int MIN_FIXED_BOARD = 7;
// The most time, in centiseconds, that all the searched stones of a free handicap take
// together: where they stand matters little next to the stones' number, and a large handicap
// must not take minutes.
constexpr int32_t SEARCHED_STONES_CENTIS = 300;

// The star line counted from 0: the third line on small boards, the fourth from 13x13 on.
int star_line(int size) {
    return size < 13 ? 2 : 3;
}

bool board_is_empty(const Board& board) {
    return board.total_stones[BLACK] + board.total_stones[WHITE] == 0;
}

}  // namespace

bool GameState::place_fixed_handicap(int n) {
    const int size = board_size;
    if (n < MIN_FIXED_STONES || n > MAX_FIXED_STONES || size < MIN_FIXED_BOARD) {
        return false;
    }
    // Five or more stones need a centre line.
    if (n >= 5 && (size % 2 == 0 || size == MIN_FIXED_BOARD)) {
        return false;
    }
    // Star points on stones would be played over them; the handicap starts a game.
    if (!board_is_empty(*this)) {
        return false;
    }
    const int s = star_line(size);
    const int t = size - 1 - s;
    const int m = size / 2;
    // Corners first; from five stones on, the centre for an odd count and then side points.
    const int corners[][2] = {{t, t}, {s, s}, {s, t}, {t, s}};
    const int sides[][2] = {{t, m}, {s, m}, {m, t}, {m, s}};
    for (int i = 0; i < std::min(n, 4); i++) {
        play_move(BLACK, vertex_at(corners[i][0], corners[i][1]));
    }
    if (n >= 5) {
        const bool odd = n % 2 == 1;
        if (odd) {
            play_move(BLACK, vertex_at(m, m));
        }
        for (int i = 0; i < n - 4 - (odd ? 1 : 0); i++) {
            play_move(BLACK, vertex_at(sides[i][0], sides[i][1]));
        }
    }
    // Black moves always leave white to move.
    handicap = n;
    restart_history();
    return true;
}

int GameState::place_grid_handicap(int n) {
    const int size = board_size;
    const int s = star_line(size);
    const int t = size - 1 - s;
    int c = t - size / 2;
    if (c < 6) {
        return 0;
    }
    int placed = 0;
    while (true) {
        const int d = c / 2;
        for (int x = s; x <= t; x += d) {
            for (int y = s; y <= t; y += d) {
                if (placed == n) {
                    return placed;
                }
                bool area_empty = true;
                for (int dx = -1; dx <= 1 && area_empty; dx++) {
                    for (int dy = -1; dy <= 1 && area_empty; dy++) {
                        area_empty = get_color(vertex_at(x + dx, y + dy)) == EMPTY;
                    }
                }
                if (area_empty) {
                    play_move(BLACK, vertex_at(x, y));
                    placed++;
                }
            }
        }
        if (c <= 11) {
            return placed;
        }
        c = d;
    }
}

void GameState::place_free_handicap(int n) {
    n = std::min(n, board_size * board_size / 2);
    const int fixed = std::min(n, MAX_FIXED_STONES);
    int placed = place_fixed_handicap(fixed) ? fixed : 0;
    placed += place_grid_handicap(n - placed);
    // The engine chooses the rest as black's best moves, each search seeing the stones so far.
    // The searches share one budget, at most one move's, so the time does not grow with their
    // number; each takes an equal part of what the earlier ones left.
    clock.set_board_size(board_size);
    const int32_t shared = std::min(clock.move_budget(BLACK), SEARCHED_STONES_CENTIS);
    const ClockStamp start;
    for (; placed < n; placed++) {
        const int32_t spent = ClockStamp::centis_between(start, ClockStamp());
        const int32_t share = std::max(shared - spent, 0) / (n - placed);
        UCTTree search(*this);
        const int move = search.search_move(BLACK, MOVE_AVOID_PASS, share);
        // A pass or a resignation is no stone: the handicap ends with what stands.
        if (move == PASS || move == RESIGN) {
            break;
        }
        play_move(BLACK, move);
    }
    // The search leaves black to move; the game starts with white's move after any stone.
    if (placed > 0) {
        give_turn_to(WHITE);
    }
    handicap = placed;
    restart_history();
}
