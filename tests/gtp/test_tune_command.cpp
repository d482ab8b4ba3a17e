// The prior-model training command on collections it cannot train on: a message, no answer, and
// the engine reads the next command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "board/GameState.h"
#include "board/RandomSource.h"
#include "gtp/GtpDriver.h"
#include "playout/PriorWeights.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

std::string write_file(const std::string& name, const std::string& text) {
    const auto dir = std::filesystem::temp_directory_path() / "vantok_tune_command";
    std::filesystem::create_directories(dir);
    const auto file = dir / name;
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

}  // namespace

TEST(TuneCommand, AnUnusableCollectionEndsTheCommandWithAMessage) {
    ensure_playout_settings();
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"/nonexistent/games.sgf", "Error opening file"},
        {"", "Error opening file"},
        {write_file("plain.txt", "no records in here\n"), "no game records in"},
        {write_file("empty.sgf", ""), "no game records in"},
        // One game of one move, and no draw of the thread's generator samples it.
        {write_file("unsampled.sgf", "(;SZ[9];B[ee];W[])"), "no positions sampled from"},
    };
    const float search_weight = PriorWeights::get_instance().feature_weights.at(0);
    for (const auto& c : cases) {
        GameState game;
        game.new_game(9, 7.5f);
        RandomSource::thread_instance() = RandomSource(2);  // draws 1 and 2 of seed 2 sample nothing
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GtpDriver::run_command(game, "tune " + c.file);
        GtpDriver::run_command(game, "name");
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "= Vantok\n\n") << c.file;
        EXPECT_NE(report.find("tune: cannot train on \"" + c.file + "\": " + c.message), std::string::npos)
            << c.file << "\n" << report;
        EXPECT_EQ(report.find("Pass 1 done"), std::string::npos) << c.file;
    }
    // The search's weights were never touched.
    EXPECT_EQ(PriorWeights::get_instance().feature_weights.at(0), search_weight);
}
