#include "book/BookGenerator.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <exception>

#include "board/Logging.h"
#include "board/FileReplacement.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"

namespace {

// Games between two progress lines.
constexpr int PROGRESS_INTERVAL = 100;
// The only board size the library knows.
constexpr int BOOK_BOARD_SIZE = 19;

// The move of the colour to move at `node` that its first child holds: 0 when there is no
// child or its move is of the other colour (or absent), and also when its point text cannot
// be read.
int next_main_line_move(const SgfNode& node) {
    const SgfNode* child = node.get_child(0);
    if (child == nullptr) {
        return 0;
    }
    try {
        return child->move_for(node.get_state().get_to_move());
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

bool count_book_positions(std::string_view game_text, BookCounts& counts) {
    SgfNode root;
    try {
        root.load_text(game_text);
    } catch (const std::exception&) {
        // Used as far as its positions were built.
    }
    if (!root.has_state() || next_main_line_move(root) == 0) {
        return false;
    }
    const int length = root.main_line_length();
    const SgfNode* node = &root;
    for (int j = 0; j < BOOK_WALK_DEPTH && j < length; j++) {
        if (!node->has_state() || node->get_state().get_board_size() != BOOK_BOARD_SIZE) {
            break;
        }
        if (next_main_line_move(*node) == 0) {
            break;
        }
        counts[node->get_state().book_key()]++;
        node = node->get_child(0);
    }
    return true;
}

BookRows kept_book_positions(const BookCounts& counts, int min_count) {
    BookRows rows;
    for (const auto& [key, count] : counts) {
        if (count >= min_count) {
            rows.emplace_back(key, count);
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::string book_header_text(const BookRows& rows) {
    std::string text = "static std::unordered_map<uint64, int> book_data{\n";
    char line[48];
    for (std::size_t i = 0; i < rows.size(); i++) {
        // The whole 64-bit key: a 32-bit conversion would cut its upper half away.
        std::snprintf(line, sizeof line, "{0x%08" PRIX64 ", %d}", rows[i].first, rows[i].second);
        text += line;
        text += i + 1 < rows.size() ? ",\n" : "";
    }
    text += "};\n";
    return text;
}

std::string book_header_from_games(const std::vector<std::string>& games, int min_count) {
    log_printf("Total games in file: %d\n", static_cast<int>(games.size()));
    BookCounts counts;
    int usable = 0;
    int handled = 0;
    for (const std::string& game : games) {
        usable += count_book_positions(game, counts) ? 1 : 0;
        handled++;
        if (handled % PROGRESS_INTERVAL == 0) {
            log_printf("Game %d, %d total positions\n", handled, static_cast<int>(counts.size()));
        }
    }
    log_printf("%d total positions\n", static_cast<int>(counts.size()));
    BookRows rows = kept_book_positions(counts, min_count);
    counts = BookCounts();  // the counting map is the run's main memory cost
    log_printf("%d filtered positions\n", static_cast<int>(rows.size()));
    if (usable == 0) {
        return "";
    }
    return book_header_text(rows);
}

bool bookgen(const std::string& file_name, const std::string& output_name, int min_count) {
    std::string text;
    {
        const std::vector<std::string> games = SgfReader::split_file(file_name, SgfReader::ALL_GAMES);
        text = book_header_from_games(games, min_count);
    }
    if (text.empty()) {
        log_printf("No usable game in %s: %s not written\n", file_name.c_str(), output_name.c_str());
        return false;
    }
    return replace_file_contents(output_name, text);
}
