// The playout-policy trainers: one step and one batch on a few games, their reports and files,
// and the collections they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/RandomSource.h"
#include "playout/PlayoutPolicyTrainer.h"
#include "playout/PlayoutWeightFile.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"
#include "tests/playout/PlayoutTrainingFixtures.h"
#include "tests/sgf/SampleCollection.h"

namespace {

const std::string SAMPLE = sample_collection();

// Small games with a known winner, quick to play out.
const std::vector<std::string> SMALL_GAMES = {
    "GM[1]SZ[9]KM[7.5]RE[B+3.5];B[ee];W[cc];B[gg];W[cg];B[gc];W[dd])",
    "GM[1]SZ[9]KM[7.5]RE[W+R];B[ee];W[ec];B[ce];W[gf];B[fg])",
};

PlayoutWeightSet live_weights() {
    PlayoutWeightSet weights;
    weights.features = playout_feature_weights;
    weights.patterns = playout_pattern_weights;
    return weights;
}

bool all_weights_one() {
    const auto one = [](float w) { return w == 1.0f; };
    return std::all_of(playout_feature_weights.begin(), playout_feature_weights.end(), one)
           && std::all_of(playout_pattern_weights.begin(), playout_pattern_weights.end(), one);
}

// The weights of the file equal the live weights bit for bit.
void expect_file_holds_live_weights(const std::string& name) {
    const std::string text = file_text(name);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23541) << name;
    std::istringstream in(text);
    const PlayoutWeightSet read = read_playout_weights(in);
    const PlayoutWeightSet live = live_weights();
    EXPECT_EQ(read.features, live.features) << name;
    EXPECT_EQ(read.patterns, live.patterns) << name;
}

using RlTunerTest = LiveWeightsTest;

TEST_F(RlTunerTest, StepsChangeTheWeightsAndTheReportSavesThemUnderTheCount) {
    ScratchFolder folder("rltune");
    RandomSource::thread_instance() = RandomSource(7);
    reset_playout_weights();
    RlTuner tuner(SMALL_GAMES, 2, folder.file("rltune_"));

    testing::internal::CaptureStderr();
    EXPECT_TRUE(tuner.step());
    const std::string after_one = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tuner.positions(), 1);
    EXPECT_EQ(after_one, "");
    EXPECT_FALSE(all_weights_one());
    EXPECT_TRUE(folder.file_names().empty());

    testing::internal::CaptureStderr();
    EXPECT_TRUE(tuner.step());
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.rfind("n=2 MSE MC=", 0), 0u) << report;
    EXPECT_NE(report.find(" ips="), std::string::npos) << report;
    EXPECT_EQ(folder.file_names(), std::vector<std::string>{"rltune_2.txt"});
    expect_file_holds_live_weights(folder.file("rltune_2.txt"));
}

TEST_F(RlTunerTest, GamesWithoutAKnownWinnerAreNeverCounted) {
    ScratchFolder folder("rltune-unknown");
    // No result, a result on time, and a resignation contradicted by the game name.
    const std::vector<std::string> unknown = {
        "GM[1]SZ[9];B[ee];W[cc])",
        "GM[1]SZ[9]RE[B+Time];B[ee];W[cc])",
        "GM[1]SZ[9]RE[B+R]GN[W+R];B[ee])",
    };
    EXPECT_FALSE(has_game_with_known_winner(unknown));
    reset_playout_weights();
    RlTuner tuner(unknown, 1, folder.file("rltune_"));
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(tuner.step());
    }
    EXPECT_EQ(tuner.positions(), 0);
    EXPECT_TRUE(all_weights_one());
    EXPECT_TRUE(folder.file_names().empty());
}

TEST(RlTunerPositions, IndicesStayBelowTheLengthDrawnFrom) {
    EXPECT_EQ(rltune_position_index(~std::uint64_t{0}, 0), 0);
    for (const int length : {1, 2, 7, 250, 65535}) {
        EXPECT_EQ(rltune_position_index(0, length), 0) << length;
        EXPECT_EQ(rltune_position_index(~std::uint64_t{0}, length), length - 1) << length;
        EXPECT_LT(rltune_position_index(std::uint64_t{0x8000} << 48, length), length) << length;
    }
}

TEST(RlTunerPositions, AGameCutShortByAnErrorOffersOnlyTheBuiltPositions) {
    // White's second move lands on a black stone: the load stops at that node (which keeps
    // the position it started from) and the node after it has no position.
    SgfNode game;
    EXPECT_THROW(game.load_text("GM[1]SZ[9]RE[B+R];B[ee];W[cc];B[gg];W[ee];B[dd])"), std::runtime_error);
    EXPECT_EQ(game.main_line_length(), 5);
    EXPECT_EQ(built_line_length(game), 4);
    SgfNode whole;
    whole.load_text(SMALL_GAMES[0]);
    EXPECT_EQ(built_line_length(whole), whole.main_line_length());
    // The winner is still read: rltune uses the game as far as it was built.
    EXPECT_TRUE(has_game_with_known_winner({"GM[1]SZ[9]RE[B+R];B[ee];W[ee])"}));
}

using SlTunerTest = LiveWeightsTest;

TEST_F(SlTunerTest, BatchesStepTheWeightsAndTheReportSavesThemUnderTheGameCount) {
    SKIP_WITHOUT_SAMPLE_COLLECTION();
    ScratchFolder folder("sltune");
    RandomSource::thread_instance() = RandomSource(11);
    reset_playout_weights();
    SlTuner tuner(SgfReader::split_file(SAMPLE, 20), 4, 8, folder.file("sltune_"));

    testing::internal::CaptureStdout();
    tuner.batch();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ".");
    EXPECT_EQ(tuner.games_drawn(), 4);
    EXPECT_FALSE(all_weights_one());
    EXPECT_TRUE(folder.file_names().empty());
    for (float g : playout_weight_gradient.patterns) {
        ASSERT_EQ(g, 0.0f);  // cleared after the step
    }

    testing::internal::CaptureStdout();
    tuner.batch();
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(tuner.games_drawn(), 8);
    ASSERT_EQ(report.rfind(".\nPred: ", 0), 0u) << report;
    ASSERT_EQ(report.back(), 'w') << report;
    const double accuracy = std::stod(report.substr(8));
    EXPECT_GT(accuracy, 0.0);
    EXPECT_LT(accuracy, 100.0);
    EXPECT_EQ(folder.file_names(), std::vector<std::string>{"sltune_8.txt"});
    expect_file_holds_live_weights(folder.file("sltune_8.txt"));
}

TEST_F(SlTunerTest, GamesWithoutRecordedMovesCountButReportNoNumber) {
    ScratchFolder folder("sltune-empty");
    // No move; a first move by the colour not to move; a load that fails.
    const std::vector<std::string> games = {
        "GM[1]SZ[9])",
        "GM[1]SZ[9];W[ee];B[cc])",
        "GM[3])",
    };
    EXPECT_FALSE(has_game_with_moves({games[0], games[2]}));
    EXPECT_TRUE(has_game_with_moves(games));
    reset_playout_weights();
    SlTuner tuner(games, 3, 3, folder.file("sltune_"));
    testing::internal::CaptureStdout();
    tuner.batch();
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(tuner.games_drawn(), 3);
    // 0 / 0: the accuracy is not a number.
    EXPECT_NE(report.find("Pred: "), std::string::npos) << report;
    EXPECT_NE(report.find("nan"), std::string::npos) << report;
    // No gradient: only the decay could move a weight, and weights of 1 it leaves alone.
    EXPECT_TRUE(all_weights_one());
    EXPECT_EQ(folder.file_names(), std::vector<std::string>{"sltune_3.txt"});
}

TEST_F(SlTunerTest, AWeightFileThatCannotBeWrittenIsReported) {
    reset_playout_weights();
    SlTuner tuner({"GM[1]SZ[9])"}, 1, 1, "/nonexistent-folder/sltune_");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    tuner.batch();
    testing::internal::GetCapturedStdout();
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_NE(diagnostics.find("/nonexistent-folder/sltune_1.txt"), std::string::npos) << diagnostics;
}

TEST_F(SlTunerTest, TheReportReplacesAnOlderFileOfTheSameName) {
    SKIP_WITHOUT_SAMPLE_COLLECTION();
    ScratchFolder folder("sltune-replace");
    {
        std::ofstream old(folder.file("sltune_2.txt"));
        old << "an older file\n";
    }
    reset_playout_weights();
    SlTuner tuner(SgfReader::split_file(SAMPLE, 4), 2, 2, folder.file("sltune_"));
    testing::internal::CaptureStdout();
    tuner.batch();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(folder.file_names(), std::vector<std::string>{"sltune_2.txt"});
    expect_file_holds_live_weights(folder.file("sltune_2.txt"));
}

}  // namespace
