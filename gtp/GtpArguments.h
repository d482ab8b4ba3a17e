// Reading the arguments of a GTP command text: the stream after the command word, clock times.
#pragma once

#include <charconv>
#include <cstdint>
#include <istream>
#include <optional>
#include <sstream>
#include <string>

// The command text as a stream of blank-separated words, the command word already read.
std::istringstream argument_stream(const std::string& command);

// Reads the next word as a whole decimal number of that type ("9", "-5"; not "9.5" or "9x").
// Nothing when no word is left, or the word is no such number or out of the type's range.
template <typename Integer>
std::optional<Integer> read_whole(std::istream& words) {
    std::string word;
    if (!(words >> word)) {
        return std::nullopt;
    }
    Integer number{};
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, number);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

// Reads the next word as a decimal number ("6.5", "-7", "+0.5", "1e2"; not "6.5x"). Nothing
// when no word is left, or the word is no such number or beyond a float's range.
std::optional<float> read_real(std::istream& words);

// Reads a time in whole seconds and gives it in centiseconds. Nothing when no integer can be
// read or when the time does not fit the clock's int32 centiseconds (beyond 21474836 seconds
// either way): callers answer "syntax not understood", so a huge time is refused, never wrapped.
std::optional<std::int32_t> read_time_centis(std::istream& words);
