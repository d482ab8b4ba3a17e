// The GTP command bookgen: the header it writes in the working directory, and that a collection
// it cannot read ends the command with a message while the engine reads on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/GameState.h"
#include "book/BookGenerator.h"
#include "gtp/GtpDriver.h"

namespace {

// A folder of its own, made the working directory while the test runs.
class BookgenCommandTest : public ::testing::Test {
protected:
    BookgenCommandTest() : previous(std::filesystem::current_path()) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("vantok_BookgenCommand_" + std::to_string(::getpid()) + "_" + test->name());
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        game.new_game(19, 7.5f);
    }
    ~BookgenCommandTest() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    // Runs the lines; what they answered and what they logged.
    std::pair<std::string, std::string> run(const std::vector<std::string>& lines) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        for (const std::string& line : lines) {
            GtpDriver::run_command(game, line);
        }
        const std::string log = testing::internal::GetCapturedStderr();
        return {testing::internal::GetCapturedStdout(), log};
    }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path previous;
    std::filesystem::path folder;
    GameState game;
};

TEST_F(BookgenCommandTest, WritesTheHeaderInTheWorkingDirectoryAndAnswersNothing) {
    // The upper-case name must reach the file system as typed.
    std::filesystem::create_directories(folder / "ProGames");
    std::string collection;
    for (int i = 0; i < 200; i++) {
        collection += "(;GM[1]SZ[19];B[pd];W[dd])\n";
    }
    std::ofstream(folder / "ProGames" / "Openings.SGF") << collection;

    const auto [answers, log] = run({"bookgen ProGames/Openings.SGF", "name"});
    // The command's own answer is none: the next command's is the first one written.
    EXPECT_EQ(answers, "= Vantok\n\n");
    EXPECT_EQ(log, "Total games in file: 200\nGame 100, 2 total positions\nGame 200, 2 total positions\n"
                   "2 total positions\n2 filtered positions\n");
    const std::string header = contents(folder / BOOK_HEADER_NAME);
    EXPECT_EQ(header.rfind("static std::unordered_map<uint64, int> book_data{\n{0x", 0), 0u) << header;
    EXPECT_EQ(game.movenum, 0);
}

TEST_F(BookgenCommandTest, ACollectionThatCannotBeOpenedEndsTheCommandWithAMessage) {
    for (const std::string line : {"bookgen missing.sgf", "7 bookgen missing.sgf", "bookgen"}) {
        const auto [answers, log] = run({line, "name"});
        EXPECT_EQ(answers, "= Vantok\n\n") << line;
        EXPECT_NE(log.find(": Error opening file\n"), std::string::npos) << log;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / BOOK_HEADER_NAME));
}

}  // namespace
