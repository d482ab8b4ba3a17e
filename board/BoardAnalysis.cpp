// Tactical questions asked of a board: liberties after a move, ladders, eyes, linked groups.
#include <algorithm>
#include <bitset>
#include <optional>

#include "board/Board.h"

namespace {

// Deeper readings than this many nested branchings count as escaping.
constexpr int MAX_LADDER_DEPTH = 5;

using PointSet = std::bitset<MAX_SQUARES + 1>;

// Whether an opponent string next to the point is in atari.
bool opponent_in_atari_next_to(const Board& board, int color, int vertex) {
    // Colours are 0 and 1, so !color is the opponent. The colour test comes first, so liberties is
    // looked up only for squares that hold an opponent stone.
    for (int dir : board.dirs) {
        const int next = vertex + dir;
        if (board.square[next] == !color && board.liberties[board.string_id[next]] == 1) {
            return true;
        }
    }
    return false;
}

// The tests that settle a ladder before any move is tried; false means it escapes.
bool ladder_needs_reading(const Board& board, int color, int escape, int depth) {
    // Depth starts at 0 and grows by one per nested branching, so the sixth one (depth 6) stops
    // here and the recursion is bounded.
    if (depth > MAX_LADDER_DEPTH || board.square[escape] != EMPTY) {
        return false;
    }
    // Extending at the escape point would capture.
    if (opponent_in_atari_next_to(board, color, escape)) {
        return false;
    }
    // Exactly one string of the chased colour must hang on the escape point.
    const PointList weak = board.adjacent_weak_strings(color, escape, 1);
    if (weak.empty()) {
        return false;
    }
    const int chased = weak[0];
    // Comparing ids instead of counting entries lets one string listed several times pass, while
    // two different strings in atari at this point count as an escape.
    for (int id : weak) {
        if (id != chased) {
            return false;
        }
    }
    // The chased string could capture an attacker instead of running.
    int stone = chased;
    // next_stone links a string's stones in a circle, so the walk ends on returning to its start;
    // a string id is itself one of those stones.
    do {
        for (int dir : board.dirs) {
            const int next = stone + dir;
            if (board.square[next] == !color && board.liberties[board.string_id[next]] <= 1) {
                return false;
            }
        }
        stone = board.next_stone[stone];
    } while (stone != chased);
    return true;
}

// A move that hands the chased side a capture or has no liberty does not chase.
bool bad_chasing_move(const Board& board, int chaser, int vertex) {
    // The two tests take their arguments in opposite order, point first and then colour first.
    // Both are ints, so a swap would compile silently.
    return board.is_suicide(vertex, chaser) || board.is_self_atari(chaser, vertex);
}

// Declared ahead because read_branch and read_ladder call each other.
bool read_ladder(Board& work, int color, int escape, int depth);

// The chaser plays `chase` on a copy, and the chased side runs at `run`.
bool read_branch(const Board& work, int color, int chase, int run, int depth) {
    // Each branch needs its own copy, since the second alternative must start from the same
    // position as the first.
    Board branch = work;
    bool captured = false;
    branch.place_stone(!color, chase, captured);
    return ladder_needs_reading(branch, color, run, depth)
           && read_ladder(branch, color, run, depth);
}

// Plays the ladder out on `work` from the chased side's extension at `escape`.
bool read_ladder(Board& work, int color, int escape, int depth) {
    // True means the chased string is caught. Each turn of the loop plays one extension and one
    // chasing reply straight onto `work`, so callers pass a board they can spare.
    const int chaser = !color;
    for (;;) {
        bool captured = false;
        work.place_stone(color, escape, captured);
        if (work.square[escape] == EMPTY) {
            return true;  // the extension was a suicide
        }
        // One liberty left means the chaser takes the string next, and three or more mean one move
        // cannot put it back in atari. Only exactly two continue, which is what gathering two
        // liberties relies on.
        const int libs = work.get_liberties(escape);
        if (libs == 1) {
            return true;
        }
        if (libs >= 3) {
            return false;
        }
        // The extension itself may have put a chasing string in atari, and capturing it would
        // break the ladder.
        if (opponent_in_atari_next_to(work, color, escape)) {
            return false;
        }
        PointList two;
        work.gather_two_liberties(escape, two);
        const int first = two[0];
        const int second = two[1];
        if (work.count_neighbors(EMPTY, first) == 3 && work.count_neighbors(EMPTY, second) == 3) {
            return false;  // open space on both sides
        }
        const bool first_bad = bad_chasing_move(work, chaser, first);
        const bool second_bad = bad_chasing_move(work, chaser, second);
        if (first_bad && second_bad) {
            return false;
        }
        // Fewer liberties after the chased side's answer make the better chasing move.
        int first_score = work.liberties_after_move(color, second);
        int second_score = work.liberties_after_move(color, first);
        // A bad move gets a score one above the other, so it loses the comparison and cannot tie:
        // with a second score of 2, a bad first becomes 3. At most one of these two adjustments
        // applies, as two bad moves have already returned.
        if (first_bad) {
            first_score = second_score + 1;
        }
        if (second_bad) {
            second_score = first_score + 1;
        }
        // On a tie neither move is clearly better, so both are read and one success is enough.
        // Only this case copies the board and deepens the reading.
        if (first_score == second_score) {
            return read_branch(work, color, first, second, depth + 1)
                   || read_branch(work, color, second, first, depth + 1);
        }
        // With a clear choice the ladder goes on in the same board, and the one liberty left
        // becomes the next extension.
        const int chase = first_score < second_score ? first : second;
        work.place_stone(chaser, chase, captured);
        escape = work.last_liberty(escape);
        if (escape == PASS) {
            return true;
        }
    }
}

// Appends the stones of the string with that id, from the id around its circle.
void append_stones(const Board& board, int id, std::vector<int>& stones) {
    int stone = id;
    do {
        stones.push_back(stone);
        stone = board.next_stone[stone];
    } while (stone != id);
}

}  // namespace

// Returns the first empty neighbour met around the string, which is its only liberty just when it
// has one. With several, the result depends on the order of stones and directions.
int Board::last_liberty(int stone) const {
    int current = stone;
    do {
        if (count_neighbors(EMPTY, current) > 0) {
            for (int dir : dirs) {
                if (square[current + dir] == EMPTY) {
                    return current + dir;
                }
            }
        }
        current = next_stone[current];
    } while (current != stone);
    return PASS;
}

int Board::liberties_after_move(int color, int vertex) const {
    // Tested first because placing a suicide removes the stones again, leaving no string at the
    // point to count.
    if (is_suicide(vertex, color)) {
        return 0;
    }
    Board after = *this;
    bool captured = false;
    after.place_stone(color, vertex, captured);
    return after.get_liberties(vertex);
}

bool Board::ladder_reads_capture(int color, int escape, int depth) const {
    // `color` is the chased side. These tests need no copy, so the board is copied only when moves
    // must be played.
    if (!ladder_needs_reading(*this, color, escape, depth)) {
        return false;
    }
    Board work = *this;
    return read_ladder(work, color, escape, depth);
}

bool Board::is_ladder_atari(int color, int vertex) const {
    const int opponent = !color;
    std::optional<Board> after;
    for (int dir : dirs) {
        const int next = vertex + dir;
        // Exactly two liberties, so that the stone at `vertex` leaves the string with one.
        if (square[next] != opponent || liberties[string_id[next]] != 2) {
            continue;
        }
        // Built at the first neighbour that qualifies, so a point without one costs no board copy.
        if (!after) {
            // The position after the atari is the same for every neighbour.
            if (is_self_atari(color, vertex)) {
                return false;
            }
            after.emplace(*this);
            bool captured = false;
            after->place_stone(color, vertex, captured);
        }
        // The running stone must find exactly two empty neighbours. With another number the atari
        // is not reported as a ladder for this string, and the next neighbour is tried.
        const int escape = after->last_liberty(next);
        if (escape != PASS && after->count_neighbors(EMPTY, escape) == 2
            && after->ladder_reads_capture(opponent, escape, 0)) {
            return true;
        }
    }
    return false;
}

bool Board::is_true_eye(int own_point, int color, int vertex) const {
    // own_point is treated as if a stone of `color` stood there, with -1 for none. Three own
    // neighbours are therefore enough only when it is given, and the loop below checks that the
    // remaining one is that point.
    const int own_count = count_neighbors(color, vertex);
    if (own_count < 3 || (own_point == -1 && own_count == 3)) {
        return false;
    }
    for (int dir : dirs) {
        const int next = vertex + dir;
        if (next != own_point && square[next] != color && square[next] != BORDER) {
            return false;
        }
    }
    // Rows are board_size + 2 apart because of the border: on 19x19 the width is 21 and the
    // diagonals lie at -22, -20, 20 and 22.
    const int width = board_size + 2;
    const int diagonals[4] = {-width - 1, -width + 1, width - 1, width + 1};
    int bad = 0;
    bool on_edge = false;
    for (int offset : diagonals) {
        const int diagonal = vertex + offset;
        const int what = square[diagonal];
        if (what == BORDER) {
            on_edge = true;
        } else if (what == !color) {
            bad++;
        } else if (what == EMPTY && diagonal != own_point && count_neighbors(color, diagonal) != 4) {
            // An empty diagonal counts against the eye unless own_point fills it or all four of
            // its neighbours count for `color`.
            bad++;
        }
    }
    // In the centre one bad diagonal is tolerated, while at the edge a single one makes the eye
    // false.
    return on_edge ? bad == 0 : bad <= 1;
}

int Board::count_true_eyes(int own_point, int string) const {
    const int color = square[string];
    // Several stones of the string can touch the same empty point; marking it keeps one eye from
    // being counted twice.
    PointSet examined;
    int eyes = 0;
    int stone = string;
    do {
        for (int dir : dirs) {
            const int next = stone + dir;
            if (square[next] != EMPTY || examined[next]) {
                continue;
            }
            examined[next] = true;
            // Counting stops at two, so the result is 0, 1 or 2.
            if (is_true_eye(own_point, color, next) && ++eyes == 2) {
                return eyes;
            }
        }
        stone = next_stone[stone];
    } while (stone != string);
    return eyes;
}

void Board::collect_linked_strings(std::vector<int>& strings, int stone) const {
    const int id = string_id[stone];
    // The list doubles as the record of visited strings. The id goes in before the recursion, so
    // strings linked in a ring do not call each other forever.
    if (std::find(strings.begin(), strings.end(), id) != strings.end()) {
        return;
    }
    strings.push_back(id);
    const int color = square[stone];
    PointSet examined;
    // Indexed by string id, whereas `examined` is indexed by point.
    PointSet met_once;
    int current = id;
    do {
        for (int dir : dirs) {
            const int empty = current + dir;
            if (square[empty] != EMPTY || examined[empty]) {
                continue;
            }
            examined[empty] = true;
            // A string touching this point twice makes it crowded, so "met once" needs no
            // record of which point it was met through.
            const bool crowded = count_neighbors(color, empty) >= 3;
            for (int around : dirs) {
                const int next = empty + around;
                const int other = string_id[next];
                if (square[next] != color || other == id) {
                    continue;
                }
                // Two strings link through two different shared empty points, or through a single
                // crowded one. Links are followed recursively, so the group also takes in strings
                // linked only through others.
                if (crowded || met_once[other]) {
                    collect_linked_strings(strings, next);
                } else {
                    met_once[other] = true;
                }
            }
        }
        current = next_stone[current];
    } while (current != id);
}

std::vector<int> Board::linked_group_stones(int stone) const {
    std::vector<int> strings;
    collect_linked_strings(strings, stone);
    std::vector<int> stones;
    for (int id : strings) {
        append_stones(*this, id, stones);
    }
    return stones;
}

std::vector<int> Board::add_adjacent_empties(const std::vector<int>& points) const {
    std::vector<int> result = points;
    // Walks the input and not the growing result, so only direct neighbours are added. An empty
    // point beside two of the points is appended twice.
    for (int point : points) {
        for (int dir : dirs) {
            if (square[point + dir] == EMPTY) {
                result.push_back(point + dir);
            }
        }
    }
    return result;
}

std::vector<int> Board::weak_neighbor_stones(const std::vector<int>& stones) const {
    std::vector<int> result;
    if (stones.empty()) {
        return result;
    }
    // The first stone sets the colour, so the list must hold stones of one side.
    const int opponent = !square[stones.front()];
    std::vector<int> ids;
    for (int stone : stones) {
        for (int offset : extra_dirs) {
            const int next = stone + offset;
            if (square[next] == opponent && liberties[string_id[next]] <= 3) {
                ids.push_back(string_id[next]);
            }
        }
    }
    // A string is met once per touching stone; without removing repeats its stones would be
    // appended several times.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids) {
        append_stones(*this, id, result);
    }
    return result;
}

bool Board::captures_string(int vertex, int string) const {
    // `string` is a string id. With fewer than two liberties, an empty `vertex` touching the
    // string is its last liberty.
    if (liberties[string] >= 2 || square[string] == to_move) {
        return false;
    }
    for (int dir : dirs) {
        if (string_id[vertex + dir] == string) {
            return true;
        }
    }
    return false;
}
