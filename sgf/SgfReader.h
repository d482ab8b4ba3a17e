// Reading SGF text: cutting a collection into game texts and parsing a game text into a node tree.
#pragma once

#include <climits>
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "sgf/SgfNode.h"

namespace SgfReader {

// Largest stop count: collect every game of the input.
constexpr unsigned ALL_GAMES = UINT_MAX;

// Cuts a collection into game texts, each running from the character after the game's
// opening "(;" up to and including its closing ")". Collects games until more than
// stop_count have been found. When no game is complete at the end of input, the text
// gathered since the last opening "(" (or the whole input) is the only game. A ")" outside
// any game is passed over.
// A "]" outside a value logs "Tag error on line %d" and reading goes on.
// Linear in the input; reads the stream in blocks, never further than the last game needs.
std::vector<std::string> split_games(std::istream& input, unsigned stop_count);

// The same for a file read as raw bytes. Raises std::runtime_error "Error opening file"
// when the file cannot be opened or is not a regular file (a device or a pipe could
// block or never end).
std::vector<std::string> split_file(const std::string& file_name, unsigned stop_count);

// A game text longer than this is no real record (one of tens of thousands of moves with
// comments on every one takes a few megabytes): it is refused while the file is read.
constexpr std::size_t MAX_GAME_TEXT_BYTES = std::size_t{64} << 20;

// Text of game number index (from 0) of the file; raises "Error opening file" as above,
// "No game in file" when it holds no complete game (no fallback as in split_games) and
// "No such game in file" when it holds fewer games. A game whose text passes max_game_bytes
// raises "SGF game too large" as soon as its text does, before the rest of the file is read;
// text outside the games is not kept. So memory follows the limit, not the file.
std::string game_from_file(const std::string& file_name, unsigned index,
                           std::size_t max_game_bytes = MAX_GAME_TEXT_BYTES);

// A read position in a game text.
struct SgfInput {
    std::string_view text;
    std::size_t pos = 0;
};

// Reads one property identifier: the run of letters of either case at the read position.
std::string read_ident(SgfInput& input);

// Reads one bracketed value into value (replacing its contents): blanks are skipped, then
// false when the next character is not "[" (it stays unread). Inside the brackets a
// backslash takes the next character literally; the end of input also ends a value.
bool read_value(SgfInput& input, std::string& value);

// Parses game text into node and its descendants: each ";" opens a child of the current
// node, "(" a variation below it. Ignores what it does not understand. Iterative, so nesting
// depth is bounded by memory only.
// The tree is charged, as it grows, for each node its record and the least its position will
// cost once built, and for each value its entry and its text; past max_tree_bytes parsing
// stops with std::runtime_error "SGF game too large", the tree holding what was parsed. So a
// text can never make a tree larger than its positions are allowed to be, whatever its length.
void parse_sequence(SgfInput& input, SgfNode& node,
                    std::size_t max_tree_bytes = SgfNode::MAX_STATE_BYTES);
void parse_sequence(std::string_view text, SgfNode& node,
                    std::size_t max_tree_bytes = SgfNode::MAX_STATE_BYTES);

}  // namespace SgfReader
