// Building the opening library from SGF game records: counting the openings of the games and
// writing the table that the program compiles in as book_data ("BookData.h").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Positions met fewer times than this stay out of the library.
constexpr int BOOK_MIN_COUNT = 200;
// Positions counted per game at most: the start position and those after the first 39 moves.
constexpr int BOOK_WALK_DEPTH = 40;
// The header the generator writes, in the current directory.
constexpr const char* BOOK_HEADER_NAME = "BookData.h";

// Position key (HashedBoard::book_key) to the number of times the position was met.
using BookCounts = std::unordered_map<uint64_t, int>;
// Kept positions as (key, count), in ascending order of key.
using BookRows = std::vector<std::pair<uint64_t, int>>;

// Counts the 19x19 positions of one game's main line, from the start position on, as long as
// the next main-line move is of the colour to move and at most BOOK_WALK_DEPTH of them, never
// the position after the last move. A game that fails to load is used as far as its positions
// were built. True when the game is usable: its first main-line move could be read (on any
// board size).
bool count_book_positions(std::string_view game_text, BookCounts& counts);

// The positions met at least min_count times, in ascending order of key.
BookRows kept_book_positions(const BookCounts& counts, int min_count = BOOK_MIN_COUNT);

// The text of the header: the declaration of book_data and one "{0x<key>, <count>}" line per
// row, keys in upper-case hexadecimal of at least 8 digits. It names its key type uint64,
// which the including source defines.
std::string book_header_text(const BookRows& rows);

// Counts the openings of all games and keeps the frequent ones; logs the number of games, a
// progress line every 100 games and the totals. Empty when no game is usable (the caller
// then writes nothing); otherwise the header text.
std::string book_header_from_games(const std::vector<std::string>& games,
                                   int min_count = BOOK_MIN_COUNT);

// Reads the collection and writes the header as output_name (through a temporary file, so an
// old header stays whole on failure). Raises std::runtime_error "Error opening file" when the
// collection cannot be read; logs and returns false when it holds no usable game or the
// header cannot be written.
bool bookgen(const std::string& file_name, const std::string& output_name = BOOK_HEADER_NAME,
             int min_count = BOOK_MIN_COUNT);
