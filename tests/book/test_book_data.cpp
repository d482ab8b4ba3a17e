// The committed opening library: the header compiles, and its text is exactly what the
// generator writes for its rows (so a regenerated header differs only where the data do).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "book/BookGenerator.h"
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

}  // namespace
