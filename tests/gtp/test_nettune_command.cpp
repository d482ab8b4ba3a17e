// GTP nettune: its arguments, its answers, and that the game stays as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "network/NetTuner.h"
#include "tests/gtp/GameCommandFixture.h"

namespace {

namespace fs = std::filesystem;

class NettuneCommandTest : public GameCommandTest {
protected:
    // The tests name Games.sgf without a folder, so the constructor makes a folder of its own and
    // moves the whole process into it. The process id in the folder's name keeps test processes
    // running side by side apart.
    NettuneCommandTest() {
        folder = fs::temp_directory_path() / ("vantok_nettune_command_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        std::ofstream("Games.sgf") << "(;GM[1]SZ[19]RE[B+R];B[pd];W[dp];B[pp];W[dd];B[fq])\n";
    }
    // The working directory goes back first, so the process is not left standing in a folder that
    // has been removed.
    ~NettuneCommandTest() override {
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    // The answer alone: the summary lines and the progress are set aside.
    std::string run(const std::string& line) {
        testing::internal::CaptureStderr();
        const std::string written = answer(line);
        testing::internal::GetCapturedStderr();
        // Everything before the first = or ? is dropped, so this holds only while the text ahead
        // of the answer has neither sign. With no answer at all the whole text is returned, and a
        // failed comparison then shows it.
        const std::size_t answer_start = written.find_first_of("=?");
        return answer_start == std::string::npos ? written : written.substr(answer_start);
    }

    fs::path folder;
    fs::path previous;
};

TEST_F(NettuneCommandTest, AnswersAfterWritingTheRecords) {
    // The file name keeps its case.
    EXPECT_EQ(run("7 nettune Games.sgf"), "=7 \n\n");
    EXPECT_TRUE(fs::exists(POLICY_TRAINING_FILE));
    // One game of five moves gives three policy records: 32 + 3 * 1456 = 4400 bytes.
    EXPECT_EQ(fs::file_size(POLICY_TRAINING_FILE), 32u + 3u * 1456u);
    EXPECT_EQ(run("nettune Games.sgf 0 1 0"), "= \n\n");
    // Back to 32 bytes from 4400, so a second run replaces the file and does not add to it.
    EXPECT_EQ(fs::file_size(POLICY_TRAINING_FILE), 32u);
    EXPECT_EQ(fs::file_size(VALUE_TRAINING_FILE), 32u + 1820u);
    EXPECT_EQ(game.movenum, 0) << "the game is not touched";
}

TEST_F(NettuneCommandTest, RefusesWhatItCannotUse) {
    EXPECT_EQ(run("nettune Games.sgf many"), "? syntax not understood\n\n");
    EXPECT_EQ(run("nettune Games.sgf 10 -1"), "? syntax not understood\n\n");
    EXPECT_EQ(run("nettune Missing.sgf"), "? cannot read file\n\n");
    EXPECT_EQ(run("nettune"), "? cannot read file\n\n");
    EXPECT_FALSE(fs::exists(POLICY_TRAINING_FILE)) << "nothing is written for a refused command";
    EXPECT_EQ(answer("name"), "= Vantok\n\n");
}

}  // namespace
