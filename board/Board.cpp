/*
 * Implements the board's bookkeeping: setup builds a square array padded with border, and each
 * placement updates neighbour words, liberty counts, stone circles and the empty list together. A
 * string is known by the vertex of one of its stones, and its stones are walked through
 * next_stone, so queries need no search of the board. Squares without a stone share the id
 * MAX_SQUARES, whose huge liberty count lets the loops over four directions read border and empty
 * squares without a special case. Placement splits in two: a point enclosed by the opponent takes
 * a short capture path, any other the general one. The text and printing functions only read.
 */
#include "board/Board.h"

#include <utility>

#include "board/BoardPlacement.h"
#include "board/Logging.h"

namespace {

// The neighbour-word bit that says all four neighbours are stones of the colour or border.
constexpr uint16_t SURROUNDED_BY_BLACK = 0x4;
// A colour's count is three bits wide and at most 4, so its top bit is set just when the count is
// 4. For white, shifted by four bits, that is 0x40.
constexpr uint16_t SURROUNDED_BY_WHITE = 0x40;

// Column letters skip I; upper case for move text, lower case for the diagram.
char column_letter(int column, char first) {
    // Columns count from 0, so column 7 gives H and column 8 skips ahead to J.
    return static_cast<char>(first + column + (column >= 8 ? 1 : 0));
}

}  // namespace

// Vertices number the padded board row by row: size 19 gives a width of 21 and 441 squares, and
// adding the width moves one row up.
void Board::setup(int size) {
    board_size = size;
    num_squares = (size + 2) * (size + 2);
    to_move = BLACK;
    empty_count = 0;
    prisoners = {0, 0};
    total_stones = {0, 0};

    const int width = size + 2;
    dirs = {-width, 1, width, -1};
    extra_dirs = {-width - 1, -width, -width + 1, -1, 1, width - 1, width, width + 1};

    for (int i = 0; i < num_squares; i++) {
        square[i] = BORDER;
        neighbors[i] = 0;
        string_id[i] = MAX_SQUARES;
    }
    // Every point must be EMPTY before the next loop, because its neighbour words also read
    // columns it has not reached yet.
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            square[vertex_at(x, y)] = EMPTY;
        }
    }
    // Column by column from the bottom left, so a new board's empty list has a fixed order.
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int vertex = vertex_at(x, y);
            add_empty(vertex);
            uint16_t word = 0;
            for (int dir : dirs) {
                // Border counts as a stone of both colours, so the surrounded test also works at
                // the edge. A corner has two border and two empty neighbours: 2 * 0x11 + 2 * 0x100
                // = 0x222.
                word += square[vertex + dir] == BORDER ? 0x11 : 0x100;
            }
            neighbors[vertex] = word;
        }
    }

    // The shared entry for squares without a stone. Neighbour upkeep also changes its liberty
    // count, by at most one per stone, so it has to start far above any real count.
    string_id[MAX_SQUARES] = MAX_SQUARES;
    next_stone[MAX_SQUARES] = MAX_SQUARES;
    liberties[MAX_SQUARES] = SENTINEL_LIBERTIES;
}

// Makes a string of one stone whose id is its own vertex and whose circle is itself. The neighbour
// words and the empty list are left to the caller.
void Board::make_single_stone(int color, int vertex, int string_liberties) {
    square[vertex] = static_cast<int8_t>(color);
    next_stone[vertex] = static_cast<uint16_t>(vertex);
    string_id[vertex] = static_cast<uint16_t>(vertex);
    liberties[vertex] = static_cast<uint16_t>(string_liberties);
    string_size[vertex] = 1;
    total_stones[color]++;
}

void Board::add_empty(int vertex) {
    empty_index[vertex] = static_cast<uint16_t>(empty_count);
    empty_list[empty_count++] = static_cast<uint16_t>(vertex);
}

// Fills the gap with the last entry, so the cost is constant but the order changes: removing slot
// 1 of 5 moves slot 4 into it. If the point is itself the last entry, it is merely rewritten in
// place.
void Board::remove_empty(int vertex) {
    const int slot = empty_index[vertex];
    const int last = empty_list[--empty_count];
    empty_list[slot] = static_cast<uint16_t>(last);
    empty_index[last] = static_cast<uint16_t>(slot);
}

void Board::add_neighbor(int vertex, int color) {
    PointList seen;
    for (int dir : dirs) {
        const int next = vertex + dir;
        // One empty neighbour becomes one of the given colour: black adds 1 and white 0x10, and
        // both subtract 0x100. The word of a border square starts at 0 and may wrap;
        // remove_neighbor undoes exactly this step.
        neighbors[next] = static_cast<uint16_t>(neighbors[next] + (1 << (4 * color)) - 0x100);
        const int id = string_id[next];
        // A point is one liberty of a string however many sides it touches, so each id is charged
        // once.
        if (!seen.contains(id)) {
            seen.push(id);
            liberties[id]--;
        }
    }
}

void Board::remove_neighbor(int vertex, int color) {
    PointList seen;
    for (int dir : dirs) {
        const int next = vertex + dir;
        neighbors[next] = static_cast<uint16_t>(neighbors[next] + 0x100 - (1 << (4 * color)));
        const int id = string_id[next];
        if (!seen.contains(id)) {
            seen.push(id);
            liberties[id]++;
        }
    }
}

// Both arguments must be string ids, and the neighbour words must be up to date. The cost grows
// with the absorbed string, whose own size and liberty entries are left stale.
void Board::merge_strings(int surviving, int absorbed) {
    string_size[surviving] = static_cast<uint16_t>(string_size[surviving] + string_size[absorbed]);
    int stone = absorbed;
    do {
        if (count_neighbors(EMPTY, stone) > 0) {
            for (int dir : dirs) {
                const int liberty = stone + dir;
                if (square[liberty] != EMPTY) {
                    continue;
                }
                // Relabelling comes after this test, so a liberty shared with the survivor or with
                // an already relabelled stone is counted once.
                bool known = false;
                for (int around : dirs) {
                    if (string_id[liberty + around] == surviving) {
                        known = true;
                        break;
                    }
                }
                if (!known) {
                    liberties[surviving]++;
                }
            }
        }
        string_id[stone] = static_cast<uint16_t>(surviving);
        stone = next_stone[stone];
    } while (stone != absorbed);
    // With circles A-B and C-D, exchanging the successors of A and C gives A, D, C, B and back to
    // A.
    std::swap(next_stone[surviving], next_stone[absorbed]);  // joins the two circles
}

int Board::place_stone(int color, int vertex, bool& captured) {
    const uint16_t eye_mask = color == BLACK ? SURROUNDED_BY_WHITE : SURROUNDED_BY_BLACK;
    // Here no neighbour is an own stone or empty, so there is nothing to merge and the stone lives
    // only by capturing.
    if (neighbors[vertex] & eye_mask) {
        return place_stone_in_eye(color, vertex, captured);
    }
    NoPlacementHooks no_hooks;
    place_stone_general(color, vertex, captured, no_hooks);
    return PASS;  // a ko point only arises from a point inside the opponent's stones
}

// Relies on the caller having ruled out suicide, which is why `captured` is set before any string
// is examined. The stone starts with 0 liberties, the true count while all its neighbours are
// still occupied.
int Board::place_stone_in_eye(int color, int vertex, bool& captured) {
    captured = true;
    make_single_stone(color, vertex, 0);
    add_neighbor(vertex, color);

    NoPlacementHooks no_hooks;
    int captured_stones = 0;
    int last_captured = PASS;
    for (int dir : dirs) {
        const int next = vertex + dir;
        // Only a captured opponent string reaches 0; empty and border squares reach the sentinel,
        // and a string taken through an earlier direction is empty by now.
        if (liberties[string_id[next]] == 0) {
            captured_stones += remove_string(next, no_hooks);
            last_captured = next;
        }
    }
    remove_empty(vertex);
    prisoners[color] += captured_stones;
    // After a single capture the new stone stands alone with the emptied point as its only
    // liberty, so the opponent could retake at once. Two or more captured stones leave no simple
    // ko.
    return captured_stones == 1 ? last_captured : PASS;
}

bool Board::is_suicide(int vertex, int color) const {
    if (count_neighbors(EMPTY, vertex) > 0) {
        return false;
    }
    for (int dir : dirs) {
        const int next = vertex + dir;
        // The point is empty, so it is itself a liberty of each string it touches: a count of 2
        // means one liberty remains after the move. Border squares read the sentinel and decide
        // nothing.
        const int libs = liberties[string_id[next]];
        if (square[next] == color) {
            if (libs >= 2) {
                return false;
            }
        } else if (libs < 2) {
            return false;  // an opponent string in atari would be captured
        }
    }
    // Every own neighbour string has this point as its last liberty and every opponent string
    // keeps another one: the stone would have none and capture nothing.
    return true;
}

bool Board::is_self_atari(int color, int vertex) const {
    // Two empty neighbours are already two liberties for the new stone, whatever it joins.
    if (count_neighbors(EMPTY, vertex) >= 2) {
        return false;
    }
    for (int dir : dirs) {
        const int next = vertex + dir;
        const int libs = liberties[string_id[next]];
        // Capturing a string rules out self-atari here, even if the stone then had a single
        // liberty.
        if (square[next] == !color && libs <= 1) {
            return false;
        }
        // An own string of 3 liberties loses this point and still brings 2.
        if (square[next] == color && libs > 2) {
            return false;
        }
    }
    // Without own neighbours the stone has at most its one empty neighbour as liberty. Border
    // counts as own colour here, so a lone stone on the edge goes on to the list below, which
    // gives the same answer.
    if (count_neighbors(color, vertex) == 0) {
        return true;
    }
    // The list starts with the point itself so that it is never counted as a liberty.
    PointList libs;
    libs.push(vertex);
    for (int dir : dirs) {
        const int next = vertex + dir;
        if (square[next] == EMPTY) {
            if (!libs.contains(next)) {
                // The point itself fills one entry, so two entries mean one real liberty, and a
                // new one makes two.
                if (libs.size() >= 2) {
                    return false;
                }
                libs.push(next);
            }
        } else if (square[next] == color && liberties[string_id[next]] == 2) {
            // Only strings of exactly 2 liberties matter: longer ones have returned above, and one
            // in atari has no liberty but this point. A third entry again means two real
            // liberties.
            gather_liberties(next, libs);
            if (libs.size() > 2) {
                return false;
            }
        }
    }
    return true;
}

void Board::gather_liberties_up_to(int stone, PointList& list, int limit) const {
    // Tested before the walk because the loop checks the limit only after adding, which would
    // overfill a list that is already full.
    if (list.size() >= limit) {
        return;
    }
    // `stone` has to be a stone, since the walk ends on returning to it. Which liberties are found
    // first depends on where it starts.
    int current = stone;
    do {
        if (count_neighbors(EMPTY, current) > 0) {
            for (int dir : dirs) {
                const int next = current + dir;
                if (square[next] == EMPTY && !list.contains(next)) {
                    list.push(next);
                    if (list.size() >= limit) {
                        return;
                    }
                }
            }
        }
        current = next_stone[current];
    } while (current != stone);
}

void Board::gather_liberties(int stone, PointList& list) const {
    gather_liberties_up_to(stone, list, 3);
}

void Board::gather_two_liberties(int stone, PointList& list) const {
    gather_liberties_up_to(stone, list, 2);
}

PointList Board::adjacent_strings(int vertex) const {
    PointList ids;
    for (int dir : dirs) {
        const int next = vertex + dir;
        const int color = square[next];
        // The colour test keeps out the id shared by empty and border squares.
        if ((color == BLACK || color == WHITE) && !ids.contains(string_id[next])) {
            ids.push(string_id[next]);
        }
    }
    return ids;
}

PointList Board::adjacent_weak_strings(int color, int vertex, int max_liberties) const {
    PointList ids;
    for (int dir : dirs) {
        const int next = vertex + dir;
        // Duplicates are kept, so the size of the list counts contacts rather than strings.
        if (square[next] == color && liberties[string_id[next]] <= max_liberties) {
            ids.push(string_id[next]);
        }
    }
    return ids;
}

// On size 19 the width is 21, so vertex 88 is column 4 and row 4: D4.
std::string Board::vertex_to_text(int vertex) const {
    if (vertex == PASS) {
        return "pass";
    }
    if (vertex == RESIGN) {
        return "resign";
    }
    if (vertex < 0 || vertex >= num_squares) {
        return "error";
    }
    const int width = board_size + 2;
    const int column = vertex % width;
    std::string text(1, column_letter(column - 1, 'A'));
    text += std::to_string(vertex / width);
    return text;
}

// SGF counts rows from the top, so the row is mirrored: on size 19, vertex 88 has column 4 and row
// 20 - 4 = 16, giving "dp". Values above 26 continue with upper-case letters.
std::string Board::vertex_to_sgf(int vertex) const {
    if (vertex == PASS || vertex == RESIGN) {
        return "tt";
    }
    if (vertex < 0 || vertex >= num_squares) {
        return "error";
    }
    const int width = board_size + 2;
    auto letter = [](int m) { return static_cast<char>(m <= 26 ? 'a' + m - 1 : 'A' + m - 27); };
    std::string text;
    text += letter(vertex % width);
    text += letter(board_size + 1 - vertex / width);
    return text;
}

std::string Board::string_stones_text(int vertex) const {
    const int first = string_id[vertex];
    std::string text;
    int stone = first;
    do {
        if (!text.empty()) {
            text += ' ';
        }
        text += vertex_to_text(stone);
        stone = next_stone[stone];
    } while (stone != first);
    return text;
}

// The order depends on the position alone, not on the order of play. An empty board gives an empty
// string.
std::string Board::stone_list_text() const {
    std::string text;
    for (int x = 0; x < board_size; x++) {
        for (int y = 0; y < board_size; y++) {
            const int vertex = vertex_at(x, y);
            if (square[vertex] == BLACK || square[vertex] == WHITE) {
                if (!text.empty()) {
                    text += ' ';
                }
                text += vertex_to_text(vertex);
            }
        }
    }
    return text;
}

void Board::print_board(int last_move) const {
    const int size = board_size;
    std::string letters;
    for (int x = 0; x < size; x++) {
        letters += column_letter(x, 'a');
        letters += ' ';
    }

    // Star points only on odd boards of 9 and more: three lines each way.
    const bool stars = size % 2 == 1 && size >= 9;
    // Size 9 puts the star lines at 2, 4 and 6, size 13 at 3, 6 and 9, and size 19 at 3, 9 and 15.
    const int star_edge = size > 12 ? 3 : 2;
    auto on_star_line = [&](int index) {
        return index == star_edge || index == size / 2 || index == size - 1 - star_edge;
    };

    log_printf("\n   %s\n", letters.c_str());
    for (int y = size - 1; y >= 0; y--) {
        std::string row = vertex_at(0, y) == last_move ? "(" : " ";
        for (int x = 0; x < size; x++) {
            const int vertex = vertex_at(x, y);
            const int color = square[vertex];
            if (color == BLACK) {
                row += 'X';
            } else if (color == WHITE) {
                row += 'O';
            } else if (stars && on_star_line(x) && on_star_line(y)) {
                row += '+';
            } else {
                row += '.';
            }
            // Each point takes two characters, and the brackets replace the blanks around the last
            // move, so the columns stay aligned. The opening bracket is written by the point to
            // its left, or by the row's first character in column 0.
            if (vertex == last_move) {
                row += ')';
            } else if (x + 1 < size && vertex_at(x + 1, y) == last_move) {
                row += '(';
            } else {
                row += ' ';
            }
        }
        log_printf("%2d%s%2d\n", y + 1, row.c_str(), y + 1);
    }
    log_printf("   %s\n\n", letters.c_str());
}
