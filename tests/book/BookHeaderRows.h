// Test helper: reading the rows back out of an opening-library header's text.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "book/BookGenerator.h"

// The rows of a header written in the generator's form, in file order; nothing when a line
// does not have that form.
inline std::optional<BookRows> parse_book_header(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != "static std::unordered_map<uint64, int> book_data{") {
        return std::nullopt;
    }
    BookRows rows;
    while (std::getline(lines, line)) {
        if (line == "};") {
            break;
        }
        uint64_t key = 0;
        int count = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "{0x%" SCNx64 ", %d}%n", &key, &count, &used) != 2) {
            return std::nullopt;
        }
        rows.emplace_back(key, count);
        const std::string rest = line.substr(static_cast<std::size_t>(used));
        if (rest == "};") {
            break;
        }
        if (rest != ",") {
            return std::nullopt;
        }
    }
    return rows;
}
