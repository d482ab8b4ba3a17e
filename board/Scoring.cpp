// Counting a board: area by reach, the quick stone-and-eye count, and the influence maps.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "board/Board.h"
#include "board/Logging.h"

namespace {

constexpr int STONE_INFLUENCE = 128;

}  // namespace

std::bitset<MAX_SQUARES> Board::reachable_points(int color) const {
    // A flood fill from every stone of the colour through empty points: the same set as sweeping
    // the board until nothing changes, in one pass.
    std::bitset<MAX_SQUARES> reached;
    std::array<uint16_t, MAX_SQUARES> stack;
    int top = 0;
    for (int v = 0; v < num_squares; v++) {
        if (square[v] == color) {
            reached.set(v);
            stack[top++] = static_cast<uint16_t>(v);
        }
    }
    while (top > 0) {
        const int v = stack[--top];
        for (int dir : dirs) {
            const int next = v + dir;
            if (square[next] == EMPTY && !reached[next]) {
                reached.set(next);
                stack[top++] = static_cast<uint16_t>(next);
            }
        }
    }
    return reached;
}

float Board::area_score(float komi) const {
    const std::bitset<MAX_SQUARES> black = reachable_points(BLACK);
    const std::bitset<MAX_SQUARES> white = reachable_points(WHITE);
    float score = -komi;
    for (int v = 0; v < num_squares; v++) {
        if (black[v] && !white[v]) {
            score += 1.0f;
        } else if (white[v] && !black[v]) {
            score -= 1.0f;
        }
    }
    return score;
}

float Board::quick_score(float komi) const {
    int count = total_stones[BLACK] - total_stones[WHITE];
    for (int i = 0; i < empty_count; i++) {
        const int v = empty_list[i];
        if (count_neighbors(BLACK, v) == 4) {
            count++;
        } else if (count_neighbors(WHITE, v) == 4) {
            count--;
        }
    }
    return static_cast<float>(count) - komi;
}

std::vector<int> Board::dilation_erosion_map(int dilations, int erosions) const {
    std::vector<int> map(static_cast<std::size_t>(num_squares), 0);
    for (int v = 0; v < num_squares; v++) {
        if (square[v] == BLACK) {
            map[v] = STONE_INFLUENCE;
        } else if (square[v] == WHITE) {
            map[v] = -STONE_INFLUENCE;
        }
    }

    std::vector<int> next = map;
    for (int step = 0; step < dilations; step++) {
        for (int v = 0; v < num_squares; v++) {
            if (square[v] == BORDER) {
                continue;
            }
            int positive = 0;
            int negative = 0;
            for (int dir : dirs) {
                const int n = v + dir;
                if (square[n] != BORDER) {
                    positive += map[n] > 0;
                    negative += map[n] < 0;
                }
            }
            int value = map[v];
            // Influence spreads only where the other colour has none: a point between both stays.
            if (map[v] >= 0 && negative == 0) {
                value += positive;
            }
            if (map[v] <= 0 && positive == 0) {
                value -= negative;
            }
            next[v] = value;
        }
        std::swap(map, next);
    }

    for (int step = 0; step < erosions; step++) {
        for (int v = 0; v < num_squares; v++) {
            if (square[v] == BORDER) {
                continue;
            }
            int value = map[v];
            if (value != 0) {
                int against = 0;
                for (int dir : dirs) {
                    const int n = v + dir;
                    if (square[n] != BORDER) {
                        against += value > 0 ? map[n] <= 0 : map[n] >= 0;
                    }
                }
                value = value > 0 ? std::max(value - against, 0) : std::min(value + against, 0);
            }
            next[v] = value;
        }
        std::swap(map, next);
    }
    return map;
}

void Board::print_map(std::vector<int> map) const {
    std::string row;
    for (int y = board_size - 1; y >= 0; y--) {
        row.clear();
        for (int x = 0; x < board_size; x++) {
            const int v = vertex_at(x, y);
            const int color = square[v];
            if (map[v] > 0) {
                row += color == BLACK ? "X " : color == WHITE ? "w " : "x ";
            } else if (map[v] < 0) {
                row += color == BLACK ? "b " : color == WHITE ? "O " : "o ";
            } else {
                row += ". ";
            }
        }
        row += '\n';
        log_printf("%s", row.c_str());
    }
}
