// Writing and reading the prior-model weight file.
#include "playout/PriorWeightFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::uint32_t LARGEST_KEY = 0xffffff;

[[noreturn]] void fail(int line_number, const std::string& what) {
    throw std::runtime_error("prior weight file, line " + std::to_string(line_number) + ": " + what);
}

// Drops one trailing carriage return, so a separator line ending in CR LF still counts as empty.
// False means nothing could be read, which keeps the end of the file distinct from an empty line.
bool read_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

// The number at the start of the line, which must be followed by exactly `suffix`.
template <typename T>
T parse_number(std::string_view line, std::string_view suffix, int line_number) {
    T value{};
    const char* first = line.data();
    const char* last = line.data() + line.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars skips no leading blanks and stops at the first character that is not part of the
    // number; what remains must equal the suffix. With suffix "," the line "12," passes, while
    // "12" and "12, " fail.
    if (error != std::errc{} || end == first || std::string_view(end, static_cast<std::size_t>(last - end)) != suffix) {
        fail(line_number, "expected a number" + (suffix.empty() ? std::string() : " and \"" + std::string(suffix) + "\"")
                              + ", found \"" + std::string(line) + "\"");
    }
    return value;
}

double parse_weight(std::string_view line, std::string_view suffix, int line_number) {
    const double weight = parse_number<double>(line, suffix, line_number);
    // from_chars also accepts the texts "inf" and "nan", and a NaN would pass the sign test alone.
    // Zero is allowed.
    if (!std::isfinite(weight) || weight < 0.0) {
        fail(line_number, "the weight must be finite and not negative");
    }
    return weight;
}

}  // namespace

void write_prior_weights(std::ostream& out, std::span<const float> features,
                         std::span<const std::int64_t> pattern_keys, std::span<const float> pattern_weights) {
    for (float weight : features) {
        out << weight << '\n';
    }
    // This empty line ends the features and the one after the keys ends the keys. With no patterns
    // the two stand next to each other, which read_prior_weights accepts as an empty list.
    out << '\n';
    for (std::int64_t key : pattern_keys) {
        out << key << ",\n";
    }
    out << '\n';
    for (float weight : pattern_weights) {
        out << weight << ",\n";
    }
}

bool save_prior_weights(const std::string& file_name, std::span<const float> features,
                        std::span<const std::int64_t> pattern_keys, std::span<const float> pattern_weights) {
    std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    write_prior_weights(out, features, pattern_keys, pattern_weights);
    return static_cast<bool>(out);
}

PriorWeightList read_prior_weights(std::istream& in) {
    PriorWeightList list;
    std::string line;
    int line_number = 0;
    for (int bit = 0; bit < PRIOR_FEATURE_COUNT; bit++) {
        ++line_number;
        if (!read_line(in, line) || line.empty()) {
            fail(line_number, "expected feature weight " + std::to_string(bit) + " of "
                                  + std::to_string(PRIOR_FEATURE_COUNT));
        }
        list.features.push_back(parse_weight(line, "", line_number));
    }
    ++line_number;
    if (!read_line(in, line) || !line.empty()) {
        fail(line_number, "expected the empty line after the feature weights");
    }

    std::set<std::uint32_t> seen;
    while (true) {
        ++line_number;
        if (!read_line(in, line)) {
            fail(line_number, "the file ends before the empty line after the pattern keys");
        }
        if (line.empty()) {
            break;
        }
        const std::uint32_t key = parse_number<std::uint32_t>(line, ",", line_number);
        // The 32-bit parse lets larger values through, so the range needs its own test: 16777215
        // passes, 16777216 fails.
        if (key > LARGEST_KEY) {
            fail(line_number, "the pattern key " + std::to_string(key) + " has more than 24 bits");
        }
        // Duplicates are refused because a map can hold one weight per key; PriorWeights::assign
        // would keep the first and drop the second.
        if (!seen.insert(key).second) {
            fail(line_number, "the pattern key " + std::to_string(key) + " is listed twice");
        }
        list.pattern_keys.push_back(key);
    }

    // The number of keys fixes how many weights follow, and weight i belongs to key i.
    for (std::size_t i = 0; i < list.pattern_keys.size(); i++) {
        ++line_number;
        if (!read_line(in, line)) {
            fail(line_number, "the file ends before pattern weight " + std::to_string(i) + " of "
                                  + std::to_string(list.pattern_keys.size()));
        }
        list.pattern_weights.push_back(parse_weight(line, ",", line_number));
    }
    ++line_number;
    // A line break ending the last weight starts no further line for getline, but an extra empty
    // line is refused.
    if (read_line(in, line)) {
        fail(line_number, "unexpected text after the last pattern weight");
    }
    return list;
}
