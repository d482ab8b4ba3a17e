// Counting a board: area by reach, the quick stone-and-eye count, and the influence maps.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "board/Board.h"
#include "board/FastState.h"
#include "board/Logging.h"
#include "playout/OwnershipStats.h"

namespace {

constexpr int STONE_INFLUENCE = 128;

// Below this share of playouts owning its point a black stone is dead; above the complement a
// white one is. Compared in single precision: 80 of 100 is 0.8f, not above it.
constexpr float DEAD_BLACK_SHARE = 0.2f;
constexpr float DEAD_WHITE_SHARE = 0.8f;

// The steps of the prior model's maps: the territory map stops where the influence map goes on.
constexpr int INFLUENCE_DILATIONS = 5;
constexpr int INFLUENCE_EROSIONS = 21;
// Must not exceed INFLUENCE_EROSIONS, because prior_maps runs the difference as further steps.
constexpr int TERRITORY_EROSIONS = 10;

// A dilation-erosion map in the making: +128 / -128 on the stones, then steps applied in order,
// each a function of the map before it and of the board's colours.
struct InfluenceSteps {
    // Held by reference, so the board must outlive the steps; only its colours and geometry are
    // read.
    const Board& board;
    std::vector<int> map;
    std::vector<int> next;

    explicit InfluenceSteps(const Board& counted)
        : board(counted), map(static_cast<std::size_t>(counted.num_squares), 0) {
        for (int v = 0; v < board.num_squares; v++) {
            if (board.square[v] == BLACK) {
                map[v] = STONE_INFLUENCE;
            } else if (board.square[v] == WHITE) {
                map[v] = -STONE_INFLUENCE;
            }
        }
        // The steps skip border squares, so both maps need the same zeros there before they are
        // first swapped.
        next = map;
    }

    // Adds to each point the number of neighbours of one sign, provided none has the other sign.
    // An empty point at 0 beside two positive neighbours becomes 2; with one positive and one
    // negative it stays 0. Results go to next, so a step never sees its own changes.
    void dilate(int count) {
        for (int step = 0; step < count; step++) {
            for (int v = 0; v < board.num_squares; v++) {
                if (board.square[v] == BORDER) {
                    continue;
                }
                int positive = 0;
                int negative = 0;
                for (int dir : board.dirs) {
                    const int n = v + dir;
                    if (board.square[n] != BORDER) {
                        positive += map[n] > 0;
                        negative += map[n] < 0;
                    }
                }
                int value = map[v];
                // Influence spreads only where the other colour has none: a point between both stays.
                if (map[v] >= 0 && negative == 0) {
                    value += positive;
                }
                // At 0 both tests can pass only when no neighbour has a sign, and then nothing is
                // added or subtracted.
                if (map[v] <= 0 && positive == 0) {
                    value -= negative;
                }
                next[v] = value;
            }
            std::swap(map, next);
        }
    }

    // Moves each value towards 0 by the number of neighbours that are zero or of the other sign,
    // without crossing 0. A 3 with one zero and one negative neighbour becomes 1; with four such
    // neighbours it becomes 0, not -1.
    void erode(int count) {
        for (int step = 0; step < count; step++) {
            for (int v = 0; v < board.num_squares; v++) {
                if (board.square[v] == BORDER) {
                    continue;
                }
                int value = map[v];
                if (value != 0) {
                    int against = 0;
                    for (int dir : board.dirs) {
                        const int n = v + dir;
                        // Squares off the board do not count against a point, so the edge itself
                        // erodes nothing.
                        if (board.square[n] != BORDER) {
                            against += value > 0 ? map[n] <= 0 : map[n] >= 0;
                        }
                    }
                    value = value > 0 ? std::max(value - against, 0) : std::min(value + against, 0);
                }
                next[v] = value;
            }
            std::swap(map, next);
        }
    }
};

}  // namespace

std::bitset<MAX_SQUARES> Board::reachable_points(int color) const {
    // A flood fill from every stone of the colour through empty points: the same set as sweeping
    // the board until nothing changes, in one pass.
    std::bitset<MAX_SQUARES> reached;
    // Large enough because a point's bit is set when it is pushed, so each point enters the stack
    // at most once.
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
            // Stones of the colour were all pushed at the start, so the fill only has to enter
            // empty points.
            if (square[next] == EMPTY && !reached[next]) {
                reached.set(next);
                stack[top++] = static_cast<uint16_t>(next);
            }
        }
    }
    return reached;
}

// Positive means black leads. A point reached by both colours or by neither counts for nobody, so
// an empty board scores -komi.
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

// Relies on the stone totals and the empty list instead of scanning colours, so those must match
// the board. With 40 black and 35 white stones, 3 black and 1 white eyes and komi 7.5, the result
// is 7 - 7.5 = -0.5.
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

Board Board::copy_without_dead_stones() const {
    return copy_without_dead_stones(OwnershipStats::get_instance());
}

// Clears only the colours of dead stones; stone totals, the empty list and the hashes stay as they
// were. Use the copy for scans that read colours, not for quick_score or further play.
Board Board::copy_without_dead_stones(const OwnershipStats& ownership) const {
    Board copy = *this;
    const int playouts = ownership.playouts.load(std::memory_order_relaxed);
    // Without playouts there is no share to compute, so all stones stay.
    if (playouts == 0) {
        return copy;
    }
    for (int v = 0; v < num_squares; v++) {
        if (square[v] != BLACK && square[v] != WHITE) {
            continue;
        }
        const float black_share = static_cast<float>(ownership.black_owned[v].load(std::memory_order_relaxed))
                                  / static_cast<float>(playouts);
        // With 100 playouts of which black owned the point in 15, a black stone there is dropped
        // and a white one kept; with 85 it is the other way round.
        if ((square[v] == BLACK && black_share < DEAD_BLACK_SHARE)
            || (square[v] == WHITE && black_share > DEAD_WHITE_SHARE)) {
            copy.square[v] = EMPTY;
        }
    }
    return copy;
}

std::vector<int> Board::influence_map() const {
    return copy_without_dead_stones().dilation_erosion_map(INFLUENCE_DILATIONS, INFLUENCE_EROSIONS);
}

std::vector<int> Board::territory_map() const {
    return copy_without_dead_stones().dilation_erosion_map(INFLUENCE_DILATIONS, TERRITORY_EROSIONS);
}

// Both maps share 5 dilations and the first 10 erosions, so the territory map is copied out at
// that stage and 21 - 10 = 11 more erosions complete the influence map.
PriorMaps Board::prior_maps(const OwnershipStats& ownership) const {
    const Board copy = copy_without_dead_stones(ownership);
    InfluenceSteps steps(copy);
    steps.dilate(INFLUENCE_DILATIONS);
    steps.erode(TERRITORY_EROSIONS);
    PriorMaps maps;
    maps.territory = steps.map;
    steps.erode(INFLUENCE_EROSIONS - TERRITORY_EROSIONS);
    maps.influence = std::move(steps.map);
    return maps;
}

std::vector<int> Board::dilation_erosion_map(int dilations, int erosions) const {
    InfluenceSteps steps(*this);
    steps.dilate(dilations);
    steps.erode(erosions);
    // A member is not moved implicitly on return; without std::move the map would be copied.
    return std::move(steps.map);
}

// Prints the top row first. The map's sign picks the letter: X and O are stones on their own side,
// w a white stone on black's side, b a black stone on white's side, and x and o other points. A
// value of 0 prints a dot even under a stone.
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

// The score is black's lead, with handicap added to komi in white's favour: an area lead of 9 with
// komi 0.5 and handicap 2 gives 6.5. The win rate pointer is only handed to find_dead_stones, so
// nothing is written through it when remove_dead is false.
float FastState::final_score(float* win_rate_out, bool remove_dead) const {
    Board counted = *this;
    if (remove_dead) {
        const std::bitset<MAX_SQUARES> dead = find_dead_stones(win_rate_out);
        for (int v = 0; v < num_squares; v++) {
            if (dead[v] && square[v] != BORDER) {
                counted.square[v] = EMPTY;  // only the colour: the area count reads nothing else
            }
        }
    }
    return counted.area_score(komi + static_cast<float>(handicap));
}
