#include "gtp/GtpLine.h"

#include <climits>

namespace {

bool is_white(char c) {
    return c == ' ' || c == '\n';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string clean_line(const std::string& raw) {
    const bool keep_case = raw.find("loadsgf") != std::string::npos;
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
