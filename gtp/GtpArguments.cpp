#include "gtp/GtpArguments.h"

#include <cctype>

#include "board/GameClock.h"

std::istringstream argument_stream(const std::string& command) {
    std::istringstream words(command);
    std::string command_word;
    words >> command_word;
    return words;
}

std::optional<float> read_real(std::istream& words) {
    std::string word;
    if (!(words >> word)) {
        return std::nullopt;
    }
    // A plus sign, which stream reading took, is still taken before a digit or a point.
    const char* begin = word.data();
    if (word.size() > 1 && word[0] == '+' && (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.')) {
        begin++;
    }
    float number = 0.0f;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::int32_t> read_time_centis(std::istream& words) {
    // Read wider than the clock holds, so that the range test sees the value the controller
    // sent; a number beyond even int64 fails the read itself.
    const std::optional<std::int64_t> seconds = read_whole<std::int64_t>(words);
    if (!seconds) {
        return std::nullopt;
    }
    return GameClock::centis_from_seconds(*seconds);
}
