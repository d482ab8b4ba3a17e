// Reading standard input through our own buffer, and seeing input that is already buffered.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "board/InputReader.h"

namespace {

constexpr InputReader::LineRead LINE = InputReader::LineRead::LINE;
constexpr InputReader::LineRead TOO_LONG = InputReader::LineRead::TOO_LONG;
constexpr InputReader::LineRead END = InputReader::LineRead::END;

class Pipe {
public:
    Pipe() {
        if (::pipe(m_fds) != 0) {
            std::abort();
        }
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int read_end() const { return m_fds[0]; }
    void write(const std::string& bytes) const {
        if (::write(m_fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::abort();
        }
    }
    void close_write() {
        if (m_fds[1] >= 0) {
            ::close(m_fds[1]);
            m_fds[1] = -1;
        }
    }
    void close_read() {
        if (m_fds[0] >= 0) {
            ::close(m_fds[0]);
            m_fds[0] = -1;
        }
    }

private:
    int m_fds[2];
};

TEST(InputReader, SplitsLinesAndKeepsALastLineWithoutLineFeed) {
    Pipe pipe;
    pipe.write("name\r\n\nversion\n\tlast");
    pipe.close_write();
    InputReader reader(pipe.read_end());
    std::string line;
    ASSERT_EQ(reader.read_line(line), LINE);
    EXPECT_EQ(line, "name\r");
    ASSERT_EQ(reader.read_line(line), LINE);
    EXPECT_EQ(line, "");
    ASSERT_EQ(reader.read_line(line), LINE);
    EXPECT_EQ(line, "version");
    ASSERT_EQ(reader.read_line(line), LINE);
    EXPECT_EQ(line, "\tlast");
    EXPECT_EQ(reader.read_line(line), END);
    EXPECT_EQ(reader.read_line(line), END);
}

TEST(InputReader, ReadsLinesLongerThanItsBuffer) {
    Pipe pipe;
    const std::string long_line(10000, 'x');
    // Write from a child: a pipe may hold less than the whole text.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pipe.write(long_line + "\nend\n");
        ::_exit(0);
    }
    pipe.close_write();
    InputReader reader(pipe.read_end());
    std::string line;
    ASSERT_EQ(reader.read_line(line), LINE);
    EXPECT_EQ(line, long_line);
    ASSERT_EQ(reader.read_line(line), LINE);
    EXPECT_EQ(line, "end");
    EXPECT_EQ(reader.read_line(line), END);
}

// A line past the limit is read through to its line feed and keeps only its start, however
// many reads it spans; the lines after it are read as if it had been short.
TEST(InputReader, ReadsThroughALineLongerThanTheLimitKeepingOnlyItsStart) {
    constexpr std::size_t LIMIT = 100;
    struct Case {
        std::string line;
        InputReader::LineRead read;
    };
    const Case cases[] = {
        {std::string(LIMIT, 'a'), LINE},
        {std::string(LIMIT + 1, 'b'), TOO_LONG},
        {"12 play b " + std::string(50000, 'c'), TOO_LONG},  // spans many reads
        {"", LINE},
        {"name", LINE},
    };
    std::string input;
    for (const Case& c : cases) {
        input += c.line + "\n";
    }
    input += std::string(LIMIT + 5, 'd');  // a last line without a line feed
    Pipe pipe;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pipe.write(input);
        ::_exit(0);
    }
    pipe.close_write();
    InputReader reader(pipe.read_end(), LIMIT);
    std::string line;
    for (const Case& c : cases) {
        EXPECT_EQ(reader.read_line(line), c.read) << c.line.substr(0, 20);
        EXPECT_EQ(line, c.line.substr(0, LIMIT));
    }
    EXPECT_EQ(reader.read_line(line), TOO_LONG);
    EXPECT_EQ(line, std::string(LIMIT, 'd'));
    EXPECT_EQ(reader.read_line(line), END);
}

TEST(InputReader, WaitingInputIncludesWhatIsAlreadyBuffered) {
    Pipe pipe;
    InputReader reader(pipe.read_end());
    EXPECT_FALSE(reader.input_waiting());

    // Both lines arrive in one read; the second then sits in the buffer alone, while the
    // descriptor itself has nothing left to read.
    pipe.write("genmove b\nname\n");
    EXPECT_TRUE(reader.input_waiting());
    std::string line;
    ASSERT_EQ(reader.read_line(line), LINE);
    EXPECT_EQ(line, "genmove b");
    EXPECT_TRUE(reader.input_waiting());
    EXPECT_TRUE(reader.input_waiting());  // asking consumes nothing
    ASSERT_EQ(reader.read_line(line), LINE);
    EXPECT_EQ(line, "name");
    EXPECT_FALSE(reader.input_waiting());

    pipe.write("q");
    EXPECT_TRUE(reader.input_waiting());
}

TEST(InputReader, EndOfInputCountsAsWaitingSoThatTheReaderFindsIt) {
    Pipe pipe;
    InputReader reader(pipe.read_end());
    pipe.close_write();
    EXPECT_TRUE(reader.input_waiting());
    std::string line;
    EXPECT_EQ(reader.read_line(line), END);
}

TEST(InputReader, ClosedDescriptorCountsAsWaiting) {
    Pipe pipe;
    InputReader reader(pipe.read_end());
    pipe.close_read();
    EXPECT_TRUE(reader.input_waiting());
    std::string line;
    EXPECT_EQ(reader.read_line(line), END);
}

// command_waiting works on the process's own standard input, so the check runs in a child
// whose descriptor 0 is a pipe; each failed step exits with its own code.
int check_command_waiting_on_standard_input() {
    int fds[2];
    if (::pipe(fds) != 0 || ::dup2(fds[0], STDIN_FILENO) < 0) {
        return 10;
    }
    ::close(fds[0]);
    if (command_waiting()) {
        return 11;
    }
    const std::string input = "play b d4\ngenmove w\n";
    if (::write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        return 12;
    }
    if (!command_waiting()) {
        return 13;
    }
    std::string line;
    if (standard_input().read_line(line) != InputReader::LineRead::LINE || line != "play b d4") {
        return 14;
    }
    if (!command_waiting()) {
        return 15;  // the second line was read ahead and must still count
    }
    if (standard_input().read_line(line) != InputReader::LineRead::LINE || line != "genmove w") {
        return 16;
    }
    if (command_waiting()) {
        return 17;
    }
    ::close(fds[1]);
    if (!command_waiting() || standard_input().read_line(line) != InputReader::LineRead::END) {
        return 18;
    }
    return 0;
}

TEST(CommandWaitingDeathTest, SeesStandardInputIncludingReadAheadBytes) {
    EXPECT_EXIT(std::_Exit(check_command_waiting_on_standard_input()),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
