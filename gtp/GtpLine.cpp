#include "gtp/GtpLine.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace {

bool is_white(char c) {
    return c == ' ' || c == '\n';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The commands whose first argument is a file name: written files and read collections must
// keep the name as it was typed.
constexpr std::string_view FILE_COMMANDS[] = {"printsgf", "bookgen", "tune", "rltune", "sltune",
                                              "nettune"};

std::string clean_bytes(const std::string& raw, bool keep_case) {
    std::string cleaned;
    cleaned.reserve(raw.size());
    for (const char byte : raw) {
        const auto code = static_cast<unsigned char>(byte);
        char c = byte;
        if (code == 9) {
            c = ' ';
        } else if ((code >= 1 && code <= 8) || (code >= 11 && code <= 31) || code == 127) {
            continue;
        } else if (!keep_case && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        cleaned += c;
        const std::size_t n = cleaned.size();
        if (n >= 2 && is_white(cleaned[n - 1]) && is_white(cleaned[n - 2])) {
            cleaned.pop_back();
        }
    }
    return cleaned;
}

}  // namespace

std::string clean_line(const std::string& raw) {
    const bool keep_case = raw.find("loadsgf") != std::string::npos;
    std::string cleaned = clean_bytes(raw, keep_case);
    if (keep_case) {
        return cleaned;
    }
    // Lowering changes no byte's position, so the file name can be copied back from the line
    // cleaned without it.
    const std::size_t start = cleaned.size() - split_id(cleaned).text.size();
    const std::string_view text = std::string_view(cleaned).substr(start);
    for (const std::string_view word : FILE_COMMANDS) {
        if (text.starts_with(word) && text.size() > word.size() && text[word.size()] == ' ') {
            const std::size_t name = start + word.size() + 1;
            const std::size_t end = std::min(cleaned.find(' ', name), cleaned.size());
            cleaned.replace(name, end - name, clean_bytes(raw, true), name, end - name);
            break;
        }
    }
    return cleaned;
}

CommandText split_id(const std::string& cleaned) {
    if (cleaned.empty() || !is_digit(cleaned[0])) {
        return {-1, cleaned};
    }
    // An id beyond the range of an int saturates, as reading it from a stream does, and
    // leaves no command to run: such a line is answered "unknown command".
    long long value = 0;
    std::size_t pos = 0;
    while (pos < cleaned.size() && is_digit(cleaned[pos])) {
        value = value * 10 + (cleaned[pos] - '0');
        if (value > INT_MAX) {
            return {INT_MAX, {}};
        }
        ++pos;
    }
    if (pos < cleaned.size()) {
        ++pos;  // the separator, whatever it is
    }
    return {static_cast<int>(value), cleaned.substr(pos)};
}
