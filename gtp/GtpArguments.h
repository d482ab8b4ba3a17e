// Reading the arguments of a GTP command text: the stream after the command word, clock times.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <sstream>
#include <string>

// The command text as a stream of blank-separated words, the command word already read.
std::istringstream argument_stream(const std::string& command);

// Reads a time in whole seconds and gives it in centiseconds. Nothing when no integer can be
// read or when the time does not fit the clock's int32 centiseconds (beyond 21474836 seconds
// either way): callers answer "syntax not understood", so a huge time is refused, never wrapped.
std::optional<std::int32_t> read_time_centis(std::istream& words);
