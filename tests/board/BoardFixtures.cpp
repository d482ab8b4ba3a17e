/*
 * Builds boards from text diagrams for the tests and checks a board's bookkeeping against values
 * recomputed from its squares. A diagram goes through setup and then stone by stone through
 * place_stone, so the strings, counts and lists under test come from the board's own incremental
 * updates. The checker takes the square array and the direction offsets as given, derives the rest
 * from them, and collects its mismatches in one text, so a single failure shows them together.
 */
#include "tests/board/BoardFixtures.h"

#include <cctype>
#include <set>
#include <sstream>

int diagram_size(const Diagram& diagram) {
    return static_cast<int>(diagram.size());
}

Board board_from_diagram(const Diagram& diagram) {
    Board board;
    board.setup(diagram_size(diagram));
    place_diagram(board, diagram);
    return board;
}

Diagram colours_swapped(Diagram diagram) {
    for (std::string& row : diagram) {
        for (char& c : row) {
            // Both exchanges sit in one expression; as two separate steps, the second would turn
            // the freshly made letters back.
            c = c == 'X' ? 'O' : c == 'O' ? 'X' : c;
        }
    }
    return diagram;
}

int point(const Board& board, const std::string& text) {
    if (text == "pass") {
        return PASS;
    }
    // The cast matters because toupper is undefined for negative character values.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const int column = letter - 'A' - (letter > 'I' ? 1 : 0);
    // Row names count from 1 and vertex_at from 0, so "D4" becomes column 3, row 3. Text without a
    // number after the letter makes stoi throw.
    const int row = std::stoi(text.substr(1));
    return board.vertex_at(column, row - 1);
}

namespace {

bool is_stone(int color) {
    return color == BLACK || color == WHITE;
}

}  // namespace

testing::AssertionResult board_invariants_hold(const Board& board) {
    std::ostringstream errors;
    const int size = board.board_size;
    // The border ring adds one square on each side: size 19 gives width 21 and 441 squares.
    const int width = size + 2;
    if (board.num_squares != width * width) {
        errors << "num_squares " << board.num_squares << "\n";
    }

    std::array<int, 2> stones{0, 0};
    std::set<int> empties;
    for (int v = 0; v < board.num_squares; v++) {
        const int x = v % width;
        const int y = v / width;
        const bool on_ring = x == 0 || y == 0 || x == width - 1 || y == width - 1;
        const int color = board.square[v];
        // Comparing the two conditions catches both a ring square that is not BORDER and a BORDER
        // square inside the board.
        if (on_ring != (color == BORDER)) {
            errors << "square " << v << " has colour " << color << "\n";
        }
        if (is_stone(color)) {
            // Indexing by colour relies on BLACK and WHITE being 0 and 1.
            stones[color]++;
        } else if (board.string_id[v] != MAX_SQUARES) {
            errors << "non-stone " << v << " has string id " << board.string_id[v] << "\n";
        }
        if (color == EMPTY) {
            empties.insert(v);
        }
    }
    for (int c : {BLACK, WHITE}) {
        if (stones[c] != board.total_stones[c]) {
            errors << "total_stones[" << c << "] " << board.total_stones[c] << " counted " << stones[c]
                   << "\n";
        }
    }

    // Strings: flood fill from each stone gives the string; its circle, ids, size and liberties.
    std::vector<bool> seen(MAX_SQUARES, false);
    for (int v = 0; v < board.num_squares; v++) {
        if (!is_stone(board.square[v]) || seen[v]) {
            continue;
        }
        const int color = board.square[v];
        std::set<int> group;
        std::set<int> libs;
        std::vector<int> stack{v};
        while (!stack.empty()) {
            const int s = stack.back();
            stack.pop_back();
            // A stone can be pushed by several neighbours before it is popped; a failed insert
            // drops the repeats.
            if (!group.insert(s).second) {
                continue;
            }
            seen[s] = true;
            for (int dir : board.dirs) {
                const int n = s + dir;
                if (board.square[n] == color) {
                    stack.push_back(n);
                } else if (board.square[n] == EMPTY) {
                    // A set, because a liberty touched by several stones of the string counts
                    // once.
                    libs.insert(n);
                }
            }
        }
        const int id = board.string_id[v];
        // The id must be the vertex of one of the string's own stones. The remaining checks index
        // by id, so they are skipped when it is not.
        if (group.count(id) == 0) {
            errors << "string at " << board.vertex_to_text(v) << " has id " << id << " outside it\n";
            continue;
        }
        std::set<int> circle;
        int s = v;
        int steps = 0;
        do {
            circle.insert(s);
            if (board.string_id[s] != id) {
                errors << "stone " << board.vertex_to_text(s) << " has id " << board.string_id[s]
                       << ", expected " << id << "\n";
            }
            // The step limit ends the walk when broken links never lead back to v. A circle of
            // three stones stops with steps at 2, hence the + 1 in the comparison below.
            s = board.next_stone[s];
        } while (s != v && ++steps <= MAX_SQUARES);
        if (circle != group || steps + 1 != static_cast<int>(group.size())) {
            errors << "circle of " << board.vertex_to_text(v) << " does not match its string\n";
        }
        if (board.string_size[id] != group.size()) {
            errors << "size of " << board.vertex_to_text(v) << " " << board.string_size[id] << " is "
                   << group.size() << "\n";
        }
        if (board.liberties[id] != libs.size()) {
            errors << "liberties of " << board.vertex_to_text(v) << " " << board.liberties[id]
                   << " are " << libs.size() << "\n";
        }
        if (libs.empty()) {
            errors << "string " << board.vertex_to_text(v) << " has no liberty\n";
        }
    }

    // Empty list.
    if (board.empty_count != static_cast<int>(empties.size())) {
        errors << "empty_count " << board.empty_count << " is " << empties.size() << "\n";
    }
    std::set<int> listed;
    // The second bound keeps the walk inside the list even if empty_count itself is wrong.
    for (int i = 0; i < board.empty_count && i < MAX_SQUARES; i++) {
        const int e = board.empty_list[i];
        listed.insert(e);
        if (board.empty_index[e] != i) {
            errors << "empty_index of " << e << " is " << board.empty_index[e] << ", at " << i << "\n";
        }
    }
    if (listed != empties) {
        errors << "empty list does not hold exactly the empty points\n";
    }

    // Neighbour words of the points of the board.
    for (int v = 0; v < board.num_squares; v++) {
        if (board.square[v] == BORDER) {
            continue;
        }
        int word = 0;
        for (int dir : board.dirs) {
            const int c = board.square[v + dir];
            // The word holds a four-bit counter per colour, and a border neighbour counts as both
            // black and white. An empty corner has two borders and two empties: 2 * 0x11 + 2 *
            // 0x100 = 0x222.
            word += c == BORDER ? 0x11 : 1 << (4 * c);
        }
        if (board.neighbors[v] != word) {
            errors << "neighbour word of " << board.vertex_to_text(v) << " " << std::hex
                   << board.neighbors[v] << " is " << word << std::dec << "\n";
        }
    }

    // Points without a stone have MAX_SQUARES as string id, so lookups through them land on this
    // entry; its liberty count must stay far above that of a real string.
    if (board.string_id[MAX_SQUARES] != MAX_SQUARES || board.next_stone[MAX_SQUARES] != MAX_SQUARES ||
        board.liberties[MAX_SQUARES] < 0x1000) {
        errors << "sentinel entry broken (liberties " << board.liberties[MAX_SQUARES] << ")\n";
    }

    const std::string text = errors.str();
    if (text.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << text;
}
