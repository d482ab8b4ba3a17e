// Standard input read through a buffer of our own, and the test whether a command is waiting.
#pragma once

#include <array>
#include <cstddef>
#include <string>

// Reads lines from a file descriptor with read(2). Because it reads ahead into its own buffer,
// only it can tell whether input is waiting: bytes in its buffer count as much as bytes that
// the descriptor still holds. Not thread-safe; standard input is read by the main thread only.
class InputReader {
public:
    explicit InputReader(int fd);

    // Reads up to the next line feed, which is not stored. A last line without a line feed is
    // returned too. False when nothing could be read any more (end of input or a read error).
    bool read_line(std::string& line);

    // True when a read would not block: bytes are buffered or the descriptor is readable
    // (which it also is at end of input). Never waits and never consumes input.
    bool input_waiting() const;

private:
    bool fill_buffer();

    int m_fd;
    std::array<char, 4096> m_buffer{};
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

// The reader of standard input (descriptor 0), created on first use.
InputReader& standard_input();

// True when input is waiting on standard input; what pondering polls to know when to stop.
bool command_waiting();
