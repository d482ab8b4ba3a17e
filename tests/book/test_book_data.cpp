// The committed opening library: the header compiles, and its text is exactly what the
// generator writes for its rows (so a regenerated header differs only where the data do).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>

#include "board/HistoryState.h"
#include "book/Book.h"
#include "book/BookGenerator.h"
#include "tests/board/BoardFixtures.h"
#include "tests/book/BookHeaderRows.h"

namespace committed {
using uint64 = std::uint64_t;
#include "book/BookData.h"
}  // namespace committed

namespace {

std::string committed_header_text() {
    std::ifstream in(std::string(VANTOK_SOURCE_DIR) + "/book/BookData.h", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BookData, TheCommittedHeaderIsTheGeneratorsTextOfAscendingFrequentPositions) {
    const std::string text = committed_header_text();
    const auto rows = parse_book_header(text);
    ASSERT_TRUE(rows.has_value()) << text.substr(0, 200);
    EXPECT_EQ(book_header_text(*rows), text);
    for (std::size_t i = 0; i < rows->size(); i++) {
        EXPECT_GE((*rows)[i].second, BOOK_MIN_COUNT) << i;
        if (i > 0) {
            ASSERT_LT((*rows)[i - 1].first, (*rows)[i].first) << i;
        }
    }
    // What the compiler made of it holds the same rows.
    ASSERT_EQ(committed::book_data.size(), rows->size());
    for (const auto& [key, count] : *rows) {
        const auto found = committed::book_data.find(key);
        ASSERT_NE(found, committed::book_data.end()) << key;
        EXPECT_EQ(found->second, count);
    }
}

TEST(BookData, OnTheEmptyBoardBookMoveKeepsTheMovesAboveATwentiethOfTheMostFrequent) {
    HistoryState state;
    state.new_game(19, 7.5f);
    // The table's count of every first move, looked up independently of book_move.
    std::map<std::string, int> known;
    int most = 0;
    for (int vertex : state.legal_moves(BLACK)) {
        if (vertex == PASS) {
            continue;
        }
        FastState after = state;
        after.play_move(vertex);
        const auto found = committed::book_data.find(after.book_key());
        if (found != committed::book_data.end()) {
            known[state.move_to_text(vertex)] = found->second;
            most = std::max(most, found->second);
        }
    }
    std::set<std::string> kept;
    long long total = 0;
    for (const auto& [move, count] : known) {
        if (count > most / 20) {
            kept.insert(move);
            total += count;
        }
    }
    // The four 4-4 points and the eight 3-4 points, and no other first move.
    EXPECT_EQ(kept, (std::set<std::string>{"D4", "D16", "Q4", "Q16", "C4", "D3", "C16", "D17", "Q3",
                                           "R4", "Q17", "R16"}));
    EXPECT_EQ(known.at("D4"), known.at("Q16"));
    EXPECT_EQ(known.at("C4"), known.at("R16"));
    EXPECT_GT(known.at("D4"), known.at("C4"));

    const std::string report = std::to_string(kept.size()) + " book moves, " + std::to_string(total) +
                               " total positions\n";
    std::set<std::string> seen;
    for (int i = 0; i < 400; i++) {
        int move = 0;
        const std::string log = captured_log([&] { move = book_move(state); });
        ASSERT_EQ(log, report);
        seen.insert(state.move_to_text(move));
    }
    // 400 draws over 12 moves, none rarer than 1 in 20: every one of them shows up.
    EXPECT_EQ(seen, kept);
}

}  // namespace
