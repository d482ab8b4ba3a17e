// The diagnostic channel and the log file behind it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/Logging.h"
#include "gtp/Settings.h"

// Both messages go to one stream, so the text read back shows which call wrote: had quiet been
// ignored, "silent 1" would stand before "heard 2".
TEST(Logging, QuietWritesNowhere) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Settings::log_file = file;
    Settings::quiet = true;
    log_printf("silent %d\n", 1);
    Settings::quiet = false;
    log_printf("heard %d\n", 2);
    // Detached before the stream is closed, so no later test logs to a dangling FILE pointer.
    Settings::log_file = nullptr;
    std::rewind(file);
    char buffer[64] = {};
    auto read = std::fread(buffer, 1, sizeof(buffer) - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, read), "heard 2\n");
}

namespace {

// Reads through a stream of its own, so it sees only bytes that have left the logger's stdio
// buffer. A file that cannot be opened gives an empty string.
std::string file_content(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

TEST(Logging, ReopeningKeepsAppendingToTheSameFile) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vantok_log_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "run.log";
    Settings::log_file_name = path.string();
    Settings::log_file = std::fopen(Settings::log_file_name.c_str(), "a");
    ASSERT_NE(Settings::log_file, nullptr);

    log_printf("one\n");
    reopen_log_file();
    EXPECT_EQ(file_content(path), "one\n");  // on disk before the next command
    log_printf("two\n");
    reopen_log_file();
    EXPECT_EQ(file_content(path), "one\ntwo\n");

    // When the file cannot be opened again, logging stops instead of failing later, and says so.
    std::filesystem::remove_all(dir);
    // Append mode would create a missing file but not a missing folder, so with the folder gone
    // the reopening must fail.
    testing::internal::CaptureStderr();
    reopen_log_file();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not open log file " + path.string() + " again; logging stops.\n");
    EXPECT_EQ(Settings::log_file, nullptr);
    log_printf("three\n");
    reopen_log_file();
    EXPECT_EQ(Settings::log_file, nullptr);
    Settings::log_file_name.clear();
}

TEST(Logging, FifoWhoseReaderLeftStopsLoggingInsteadOfWaiting) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vantok_fifo_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "pipe.log";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // A plain blocking open for writing would wait here until a reader came; the call must give
    // null at once.
    EXPECT_EQ(open_log_for_append(path.string()), nullptr);  // nobody reads it yet

    // O_NONBLOCK lets the read end open without waiting for a writer; while it is held, the log
    // can be opened for writing.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Settings::log_file_name = path.string();
    Settings::log_file = open_log_for_append(Settings::log_file_name);
    ASSERT_NE(Settings::log_file, nullptr);
    ::close(reader);
    reopen_log_file();
    EXPECT_EQ(Settings::log_file, nullptr);
    Settings::log_file_name.clear();
    std::filesystem::remove_all(dir);
}

// A null stream beside a name that is set is also the state a failed reopening leaves.
TEST(Logging, ReopenWithoutLogFileDoesNothing) {
    Settings::log_file = nullptr;
    Settings::log_file_name = "/nonexistent-dir/never.log";
    reopen_log_file();
    EXPECT_EQ(Settings::log_file, nullptr);
    Settings::log_file_name.clear();
}
