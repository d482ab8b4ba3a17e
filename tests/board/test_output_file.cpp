// Writing output files whole: the new contents replace the old only once they are complete.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/OutputFile.h"
#include "tests/board/BoardFixtures.h"

namespace {

class OutputFileTest : public ::testing::Test {
protected:
    OutputFileTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("vantok_output_" + std::to_string(::getpid()) + "_" + test->name());
        std::filesystem::create_directories(folder);
    }
    ~OutputFileTest() override { std::filesystem::remove_all(folder); }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The names in the folder, so that a temporary file left behind shows.
    int file_count() const {
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                              std::filesystem::directory_iterator()));
    }

    std::filesystem::path folder;
};

TEST_F(OutputFileTest, CreatesAndReplacesTheWholeFileLeavingNothingElse) {
    const auto path = folder / "table.h";
    std::string log = captured_log([&] { EXPECT_TRUE(write_output_file(path.string(), "first\nlong text\n")); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(contents(path), "first\nlong text\n");

    log = captured_log([&] { EXPECT_TRUE(write_output_file(path.string(), "2nd\n")); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(contents(path), "2nd\n");  // truncated, not overwritten in place
    EXPECT_EQ(file_count(), 1);
}

TEST_F(OutputFileTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
    // A name inside a folder that does not exist, and a name that is a folder.
    const auto missing = folder / "no such folder" / "table.h";
    std::string log = captured_log([&] { EXPECT_FALSE(write_output_file(missing.string(), "text\n")); });
    EXPECT_EQ(log.rfind("Cannot write " + missing.string() + ": ", 0), 0u) << log;
    EXPECT_FALSE(std::filesystem::exists(missing));

    const auto taken = folder / "taken";
    std::filesystem::create_directories(taken / "inside");
    log = captured_log([&] { EXPECT_FALSE(write_output_file(taken.string(), "text\n")); });
    EXPECT_EQ(log.rfind("Cannot write " + taken.string() + ": ", 0), 0u) << log;
    EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
    EXPECT_EQ(file_count(), 1);  // the temporary file was removed
}

}  // namespace
