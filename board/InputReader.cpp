/*
 * Hands out lines from a buffer that is refilled only once it is used up; m_begin and m_end bound
 * the bytes not yet handed out. Whatever a read brings beyond the current line stays for the next
 * call, and input_waiting looks there before it asks the descriptor.
 */
#include "board/InputReader.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

InputReader::InputReader(int fd) : m_fd(fd) {}

// Call only with an empty buffer, since new bytes overwrite it from the start.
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

bool InputReader::read_line(std::string& line) {
    line.clear();
    bool got_any = false;
    while (true) {
        if (m_begin == m_end && !fill_buffer()) {
            return got_any;
        }
        // From here on, an end of input still returns true once, to deliver the unfinished last
        // line.
        got_any = true;
        for (std::size_t i = m_begin; i < m_end; ++i) {
            if (m_buffer[i] == '\n') {
                line.append(m_buffer.data() + m_begin, i - m_begin);
                m_begin = i + 1;
                return true;
            }
        }
        line.append(m_buffer.data() + m_begin, m_end - m_begin);
        m_begin = m_end;
    }
}

bool InputReader::input_waiting() const {
    if (m_begin < m_end) {
        return true;
    }
    while (true) {
        // select may modify both the set and the timeout, so each retry builds them anew.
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

InputReader& standard_input() {
    static InputReader reader(STDIN_FILENO);
    return reader;
}

bool command_waiting() {
    return standard_input().input_waiting();
}
