/*
 * Splits the bytes of a file descriptor into lines and tells whether input is pending. Both jobs
 * share one buffer, whose unread bytes lie between m_begin and m_end, so input_waiting has to look
 * there before it asks the system.
 */
#include "board/InputReader.h"

#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

InputReader::InputReader(int fd, std::size_t max_line) : m_fd(fd), m_max_line(max_line) {}

// Overwrites the buffer, so it may be called only once everything in it is consumed. End of input
// and read errors both give false; an interrupted read is retried.
bool InputReader::fill_buffer() {
    while (true) {
        const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (got > 0) {
            m_begin = 0;
            m_end = static_cast<std::size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

InputReader::LineRead InputReader::read_line(std::string& line) {
    line.clear();
    bool got_any = false;
    bool too_long = false;
    while (true) {
        if (m_begin == m_end && !fill_buffer()) {
            // Input that ends without a newline still yields its last line; the next call then
            // reports END.
            if (!got_any) {
                return LineRead::END;
            }
            return too_long ? LineRead::TOO_LONG : LineRead::LINE;
        }
        got_any = true;
        const char* const start = m_buffer.data() + m_begin;
        const char* const end = m_buffer.data() + m_end;
        const char* const feed = std::find(start, end, '\n');
        const auto count = static_cast<std::size_t>(feed - start);
        // The line never grows past m_max_line, so this can't wrap below zero.
        const std::size_t room = m_max_line - line.size();
        if (count > room) {
            too_long = true;
        }
        // An overlong line keeps its beginning and is consumed up to its newline, so the next call
        // starts on a fresh line. With a limit of 4, "abcdefg" gives "abcd" and TOO_LONG.
        line.append(start, std::min(count, room));
        if (feed != end) {
            m_begin += count + 1;
            return too_long ? LineRead::TOO_LONG : LineRead::LINE;
        }
        m_begin = m_end;
    }
}

// True promises some input, not a whole line: a read_line that follows may still block until the
// newline arrives.
bool InputReader::input_waiting() const {
    if (m_begin < m_end) {
        return true;
    }
    while (true) {
        // Set up again on each pass because select modifies the set it is given.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_fd, &readable);
        timeval no_wait{0, 0};
        const int ready = ::select(m_fd + 1, &readable, nullptr, nullptr, &no_wait);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A failing descriptor counts as waiting: the caller stops what it does and its next
        // read reports the end of input, instead of polling a dead descriptor for ever.
        return ready != 0;
    }
}

// Shared by all callers, since a second reader on the same descriptor would miss the bytes already
// buffered in the first.
InputReader& standard_input() {
    static InputReader reader(STDIN_FILENO);
    return reader;
}

bool command_waiting() {
    return standard_input().input_waiting();
}
