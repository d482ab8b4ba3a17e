// Writing and reading the playout weight file.
#include "playout/PlayoutWeightFile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string_view>

namespace {

// Turns the playout weights into lines of text and back, feature weights first and pattern weights
// after a blank line. Reading is strict and sequential: each weight line goes through read_line
// and then parse_weight, and a mismatch ends in fail, which throws, so a caller never receives a
// partly filled set. The suffixes the reader demands must stay in step with the formats the writer
// prints.
[[noreturn]] void fail(int line_number, const std::string& what) {
    throw std::runtime_error("playout weight file, line " + std::to_string(line_number) + ": " + what);
}

// Reads a weight at the start of the text and checks that exactly `suffix` follows it.
float parse_weight(std::string_view text, std::string_view suffix, int line_number) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) {
        fail(line_number, "expected a weight, found \"" + std::string(text) + "\"");
    }
    if (std::string_view(end, static_cast<std::size_t>(text.data() + text.size() - end)) != suffix) {
        fail(line_number, "expected \"" + std::string(suffix) + "\" after the weight, found \""
                              + std::string(text) + "\"");
    }
    // Needed because from_chars also accepts "inf", "nan" and a minus sign.
    if (!std::isfinite(value) || value < 0.0f) {
        fail(line_number, "the weight must be finite and not negative");
    }
    return value;
}

bool read_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    // getline removes only the line feed; without this a blank separator line ending in CR LF
    // would not count as empty.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

}  // namespace

void write_playout_weights(std::ostream& out, std::span<const float, playout_code::FEATURE_COUNT> features,
                           std::span<const float, playout_code::PATTERN_COUNT> patterns) {
    char text[64];
    for (std::size_t j = 0; j < features.size(); ++j) {
        std::snprintf(text, sizeof text, "%.9gf, /* = %zu */\n", static_cast<double>(features[j]), j);
        out << text;
    }
    out << '\n';
    for (float weight : patterns) {
        std::snprintf(text, sizeof text, "%.9ef,\n", static_cast<double>(weight));
        out << text;
    }
}

bool save_playout_weights(const std::string& file_name,
                          std::span<const float, playout_code::FEATURE_COUNT> features,
                          std::span<const float, playout_code::PATTERN_COUNT> patterns) {
    std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    write_playout_weights(out, features, patterns);
    return static_cast<bool>(out);
}

PlayoutWeightSet read_playout_weights(std::istream& in) {
    PlayoutWeightSet weights;
    std::string line;
    int line_number = 0;
    for (std::size_t j = 0; j < weights.features.size(); ++j) {
        ++line_number;
        if (!read_line(in, line)) {
            fail(line_number, "the file ends before feature weight " + std::to_string(j));
        }
        weights.features[j] = parse_weight(line, "f, /* = " + std::to_string(j) + " */", line_number);
    }
    ++line_number;
    if (!read_line(in, line) || !line.empty()) {
        fail(line_number, "expected the empty line after the feature weights");
    }
    for (std::size_t i = 0; i < weights.patterns.size(); ++i) {
        ++line_number;
        if (!read_line(in, line)) {
            fail(line_number, "the file ends before pattern weight " + std::to_string(i));
        }
        weights.patterns[i] = parse_weight(line, "f,", line_number);
    }
    ++line_number;
    // The last line break does not start another line, so a complete file ends here, while an
    // extra blank line is refused.
    if (read_line(in, line)) {
        fail(line_number, "unexpected text after the last pattern weight");
    }
    return weights;
}
