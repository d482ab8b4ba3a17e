// The rltune and sltune commands on collections they refuse: a message, the weights untouched,
// and the engine answering the next command.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "board/GameState.h"
#include "gtp/GtpDriver.h"
#include "tests/playout/PlayoutTrainingFixtures.h"

namespace {

struct RefusedCase {
    const char* command;
    const char* contents;  // the collection's text, or nullptr for a file that does not exist
    // Expected on standard error after the command word and a colon.
    const char* message;
};

class RefusedPlayoutTraining : public LiveWeightsTest, public ::testing::WithParamInterface<RefusedCase> {};

// Sends the refused command and then a numbered name command through the driver. Standard output
// must hold the second reply and nothing else, so a refusal is reported on standard error alone
// and gives no GTP answer.
TEST_P(RefusedPlayoutTraining, SaysWhyAndTheEngineGoesOn) {
    const RefusedCase c = GetParam();
    ScratchFolder folder("trainer-command");
    std::string name = folder.file("missing.sgf");
    if (c.contents != nullptr) {
        // An empty string still creates a file, of no length, which is a different case from
        // nullptr, where the name leads to no file.
        name = folder.file("games.sgf");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the command opens it.
        std::ofstream(name) << c.contents;
    }
    const auto features = playout_feature_weights;
    const auto patterns = playout_pattern_weights;
    GameState game;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GtpDriver::run_command(game, std::string(c.command) + " " + name);
    GtpDriver::run_command(game, "7 name");
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "=7 Vantok\n\n");
    // Other diagnostics may surround the message, but the newline requires it to end its line.
    EXPECT_NE(diagnostics.find(std::string(c.command) + ": " + c.message + "\n"), std::string::npos) << diagnostics;
    EXPECT_EQ(playout_feature_weights, features);
    EXPECT_EQ(playout_pattern_weights, patterns);
}

// The two commands refuse for different reasons: rltune needs a winner and sltune needs moves. The
// sltune collection has a result but no moves. The last rltune collection has moves in both games,
// yet one has no result and the other is won on time, which does not count as a known winner.
INSTANTIATE_TEST_SUITE_P(
    Collections, RefusedPlayoutTraining,
    ::testing::Values(RefusedCase{"rltune", nullptr, "Error opening file"},
                      RefusedCase{"sltune", nullptr, "Error opening file"},
                      RefusedCase{"rltune", "", "No game with a known winner in file"},
                      RefusedCase{"sltune", "", "No game with moves in file"},
                      RefusedCase{"rltune", "not a game record at all\n", "No game with a known winner in file"},
                      RefusedCase{"sltune", "(;GM[1]SZ[19]RE[B+R])\n(;GM[1]SZ[19])\n", "No game with moves in file"},
                      RefusedCase{"rltune", "(;GM[1]SZ[9];B[ee];W[cc])\n(;GM[1]SZ[9]RE[W+Time];B[ee])\n",
                                  "No game with a known winner in file"}));

TEST(PlayoutTrainingCommands, AMissingFileNameIsRefused) {
    // A plain TEST has no fixture to prepare the settings, so the body does it before any command
    // runs.
    ensure_playout_settings();
    GameState game;
    for (const std::string command : {"rltune", "sltune"}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GtpDriver::run_command(game, command);
        GtpDriver::run_command(game, "name");
        const std::string diagnostics = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "= Vantok\n\n") << command;
        EXPECT_NE(diagnostics.find(command + ": Error opening file"), std::string::npos) << diagnostics;
    }
}

}  // namespace
