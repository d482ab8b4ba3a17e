#include "sgf/SgfReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "board/Logging.h"
#include "sgf/SgfNode.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The splitter's state between blocks of input: a game can span any number of blocks.
class GameSplitter {
public:
    // Without `keep_outside`, the text outside the games is dropped (there is no fallback
    // game to make of it); a game's text past max_game_bytes raises "SGF game too large".
    GameSplitter(unsigned stop, bool keep_outside, std::size_t max_game_bytes)
        : stop_count(stop), keep_outside_text(keep_outside), max_bytes(max_game_bytes) {}

    // Handles one block; false once enough games have been collected.
    bool feed(const char* data, std::size_t size) {
        std::size_t keep_from = 0;  // start of the part of this block that belongs to the buffer
        for (std::size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (skipping_blanks) {
                // After a game's opening "(": blanks and the first other character (the ";")
                // are dropped.
                if (!is_blank(c)) {
                    skipping_blanks = false;
                    keep_from = i + 1;
                }
                continue;
            }
            if (escaped) {
                escaped = false;
                continue;
            }
            if (c == '\n') {
                ++lines;
            }
            if (c == '\\') {
                escaped = true;
                continue;
            }
            if (in_value) {
                in_value = c != ']';
                continue;
            }
            switch (c) {
            case '(':
                if (depth == 0) {
                    buffer.clear();
                    skipping_blanks = true;
                    keep_from = i + 1;
                }
                ++depth;
                break;
            case ')':
                // A ")" outside any game closes nothing: were it counted, every later game
                // would be cut in the wrong places.
                if (depth == 0) {
                    break;
                }
                if (--depth == 0) {
                    keep(data + keep_from, i + 1 - keep_from);
                    keep_from = i + 1;
                    games.push_back(std::move(buffer));
                    buffer.clear();
                    if (games.size() > stop_count) {
                        return false;
                    }
                }
                break;
            case '[':
                in_value = true;
                break;
            case ']':
                log_printf("Tag error on line %d\n", lines);
                break;
            default:
                break;
            }
        }
        if (!skipping_blanks && (depth > 0 || keep_outside_text)) {
            keep(data + keep_from, size - keep_from);
        }
        return true;
    }

    // The games; when none was complete and `fallback` is set, the text gathered since the
    // last opening "(" (or the whole input) as the only one.
    std::vector<std::string> finish(bool fallback) {
        if (games.empty() && fallback) {
            games.push_back(std::move(buffer));
        }
        return std::move(games);
    }

private:
    void keep(const char* data, std::size_t size) {
        const std::size_t needed = buffer.size() + size;
        if (needed > max_bytes) {
            throw std::runtime_error("SGF game too large");
        }
        // Grown as a string grows, but never past the limit: a text near it then holds no
        // more than the limit. (Reserving on the buffer itself would still double it.)
        if (needed > buffer.capacity()) {
            std::string grown;
            grown.reserve(std::min(max_bytes, std::max(needed, 2 * buffer.capacity())));
            grown.append(buffer);
            buffer.swap(grown);
        }
        buffer.append(data, size);
    }

    unsigned stop_count;
    bool keep_outside_text;
    std::size_t max_bytes;
    std::string buffer;
    std::vector<std::string> games;
    long long depth = 0;
    int lines = 0;
    bool in_value = false;
    bool escaped = false;
    bool skipping_blanks = false;
};

// Reading position helpers: -1 stands for the end of input.
int next_char(SgfReader::SgfInput& input) {
    if (input.pos >= input.text.size()) {
        return -1;
    }
    return static_cast<unsigned char>(input.text[input.pos++]);
}

int next_nonblank(SgfReader::SgfInput& input) {
    while (input.pos < input.text.size() && is_blank(input.text[input.pos])) {
        ++input.pos;
    }
    return next_char(input);
}

void skip_blanks(SgfReader::SgfInput& input) {
    while (input.pos < input.text.size() && is_blank(input.text[input.pos])) {
        ++input.pos;
    }
}

// What the parsed tree will cost in memory, counted as it grows, against a cap.
class TreeBudget {
public:
    explicit TreeBudget(std::size_t max_bytes) : left(max_bytes) {}

    void charge_node() { charge(NODE_BYTES); }
    void charge_value(const std::string& identifier, const std::string& value) {
        charge(ENTRY_BYTES + heap_bytes(identifier) + heap_bytes(value));
    }

private:
    // A node's record, and its position once built (which holds at least a HistoryState).
    static constexpr std::size_t NODE_BYTES = sizeof(SgfNode) + sizeof(HistoryState);
    // A property entry in its map node: the pair of strings and the node's links.
    static constexpr std::size_t ENTRY_BYTES =
        sizeof(SgfNode::Properties::value_type) + 4 * sizeof(void*);

    // A short text lives inside its string; a longer one takes at least its length.
    static std::size_t heap_bytes(const std::string& text) {
        return text.size() < sizeof(std::string) / 2 ? 0 : text.size() + 1;
    }

    void charge(std::size_t bytes) {
        if (bytes > left) {
            throw std::runtime_error("SGF game too large");
        }
        left -= bytes;
    }

    std::size_t left;
};

// The games of the input, as SgfReader::split_games cuts them; `fallback` as
// GameSplitter::finish takes it, and without it no text outside the games is kept.
std::vector<std::string> split_stream(std::istream& input, unsigned stop_count, bool fallback,
                                      std::size_t max_game_bytes) {
    GameSplitter splitter(stop_count, fallback, max_game_bytes);
    std::array<char, 1 << 16> block;
    std::streambuf* source = input.rdbuf();
    while (source != nullptr && input.good()) {
        const std::streamsize got = source->sgetn(block.data(), block.size());
        if (got <= 0) {
            input.setstate(std::ios::eofbit);
            break;
        }
        if (!splitter.feed(block.data(), static_cast<std::size_t>(got))) {
            break;
        }
    }
    return splitter.finish(fallback);
}

std::ifstream open_regular_file(const std::string& file_name) {
    std::error_code error;
    // The system would see a name only up to a NUL byte and open another file.
    if (file_name.find('\0') != std::string::npos
        || !std::filesystem::is_regular_file(file_name, error)) {
        throw std::runtime_error("Error opening file");
    }
    std::ifstream file(file_name, std::ios::binary);
    if (!file) {
        throw std::runtime_error("Error opening file");
    }
    return file;
}

}  // namespace

namespace SgfReader {

std::vector<std::string> split_games(std::istream& input, unsigned stop_count) {
    return split_stream(input, stop_count, true, SIZE_MAX);
}

std::vector<std::string> split_file(const std::string& file_name, unsigned stop_count) {
    std::ifstream file = open_regular_file(file_name);
    return split_games(file, stop_count);
}

std::string game_from_file(const std::string& file_name, unsigned index,
                           std::size_t max_game_bytes) {
    std::ifstream file = open_regular_file(file_name);
    auto games = split_stream(file, index, false, max_game_bytes);
    if (games.empty()) {
        throw std::runtime_error("No game in file");
    }
    if (index >= games.size()) {
        throw std::runtime_error("No such game in file");
    }
    return std::move(games[index]);
}

std::string read_ident(SgfInput& input) {
    const std::size_t start = input.pos;
    while (input.pos < input.text.size() && is_letter(input.text[input.pos])) {
        ++input.pos;
    }
    return std::string(input.text.substr(start, input.pos - start));
}

bool read_value(SgfInput& input, std::string& value) {
    skip_blanks(input);
    if (input.pos >= input.text.size() || input.text[input.pos] != '[') {
        return false;
    }
    ++input.pos;
    value.clear();
    const std::string_view text = input.text;
    std::size_t run = input.pos;  // start of the run of plain characters not yet copied
    while (input.pos < text.size()) {
        const char c = text[input.pos];
        if (c == ']') {
            value.append(text.substr(run, input.pos - run));
            ++input.pos;
            return true;
        }
        if (c == '\\') {
            value.append(text.substr(run, input.pos - run));
            ++input.pos;
            run = input.pos;  // the escaped character starts the next run
            if (input.pos < text.size()) {
                ++input.pos;
            }
            continue;
        }
        ++input.pos;
    }
    value.append(text.substr(run));
    return true;
}

void parse_sequence(SgfInput& input, SgfNode& node, std::size_t max_tree_bytes) {
    skip_blanks(input);
    if (input.pos >= input.text.size()) {
        return;
    }
    TreeBudget budget(max_tree_bytes);
    budget.charge_node();
    // The current node of every open variation, the innermost last. A variation's closing
    // ")" hands control back to the node that was current where it opened.
    std::vector<SgfNode*> open{&node};
    std::string value;
    while (true) {
        const int c = next_nonblank(input);
        if (c < 0) {
            return;
        }
        SgfNode* current = open.back();
        if (c >= 'A' && c <= 'Z') {
            --input.pos;
            const std::string identifier = read_ident(input);
            while (read_value(input, value)) {
                budget.charge_value(identifier, value);
                current->add_property(identifier, value);
            }
        } else if (c == ';') {
            budget.charge_node();
            open.back() = &current->add_child();
        } else if (c == ')') {
            if (open.size() == 1) {
                --input.pos;  // the game's own end: left for the caller
                return;
            }
            open.pop_back();
        } else if (c == '(') {
            skip_blanks(input);
            if (input.pos < input.text.size() && input.text[input.pos] == ';') {
                ++input.pos;
            }
            budget.charge_node();
            open.push_back(&current->add_child());
        }
    }
}

void parse_sequence(std::string_view text, SgfNode& node, std::size_t max_tree_bytes) {
    SgfInput input{text, 0};
    parse_sequence(input, node, max_tree_bytes);
}

}  // namespace SgfReader
