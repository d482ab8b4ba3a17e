#include "gtp/GtpArguments.h"

#include "board/GameClock.h"

std::istringstream argument_stream(const std::string& command) {
    std::istringstream words(command);
    std::string command_word;
    words >> command_word;
    return words;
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
