// Standard input read through a buffer of our own, and the test whether a command is waiting.
#pragma once

#include <array>
#include <cstddef>
#include <string>

// The longest input line kept, in bytes (its line feed not counted): far above any real GTP
// command (the longest, a set_free_handicap list of a whole board, are a few kB), and small
// enough that a hostile line costs the engine nothing.
inline constexpr std::size_t MAX_LINE_BYTES = std::size_t{1} << 20;

// Reads lines from a file descriptor with read(2). Because it reads ahead into its own buffer,
// only it can tell whether input is waiting: bytes in its buffer count as much as bytes that
// the descriptor still holds. Not thread-safe; standard input is read by the main thread only.
class InputReader {
public:
    enum class LineRead {
        LINE,      // a whole line
        TOO_LONG,  // a line longer than the limit: read through, only its start kept
        END,       // nothing could be read any more (end of input or a read error)
    };

    explicit InputReader(int fd, std::size_t max_line = MAX_LINE_BYTES);

    // Reads up to the next line feed, which is not stored. A last line without a line feed is
    // returned too. Of a line longer than max_line bytes only the first max_line are stored;
    // the rest is read and dropped, so that memory does not grow with the input.
    LineRead read_line(std::string& line);

    // True when a read would not block: bytes are buffered or the descriptor is readable
    // (which it also is at end of input). Never waits and never consumes input.
    bool input_waiting() const;

private:
    bool fill_buffer();

    int m_fd;
    std::size_t m_max_line;
    std::array<char, 4096> m_buffer{};
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

// The reader of standard input (descriptor 0), created on first use.
InputReader& standard_input();

// True when input is waiting on standard input; what pondering polls to know when to stop.
bool command_waiting();
