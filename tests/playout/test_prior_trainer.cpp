// The minorization-maximization passes of the prior-model trainer on small hand-built teams, and
// the weight file each pass leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/RandomSource.h"
#include "playout/MoveFeatures.h"
#include "playout/PriorTrainer.h"
#include "playout/PriorWeightFile.h"
#include "playout/PriorWeights.h"
#include "tests/board/BoardFixtures.h"

namespace {

constexpr std::uint32_t K1 = 5;
constexpr std::uint32_t K2 = 9;
constexpr std::uint32_t PASS_KEY = MoveFeatures::PASS_KEY;

TuneCandidate candidate(std::uint32_t key, const std::vector<int>& bits) {
    MoveFeatures features;
    features.pattern_key = static_cast<int>(key);
    for (int b : bits) {
        features.features.set(static_cast<std::size_t>(b));
    }
    return TuneCandidate::from_features(features);
}

// Three positions, the played move first in A and second in B and C:
//   A: K1 {bit 0} (played), K2 {}, pass {bit 1}
//   B: K2 {bit 1}, K1 {bits 0, 1} (played)
//   C: K1 {}, K2 {bit 0} (played)
std::vector<TuneTeam> three_teams() {
    return {
        {0, {candidate(K1, {0}), candidate(K2, {}), candidate(PASS_KEY, {1})}},
        {1, {candidate(K2, {1}), candidate(K1, {0, 1})}},
        {1, {candidate(K1, {}), candidate(K2, {0})}},
    };
}

// Bit 0 weighs 2, bit 1 weighs 0.5, K2 weighs 4, K1 has no weight (1).
PriorWeights start_weights() {
    PriorWeights weights;
    PriorTrainer::reset_weights(weights);
    weights.feature_weights[0] = 2.0f;
    weights.feature_weights[1] = 0.5f;
    weights.pattern_weights[K2] = 4.0f;
    return weights;
}

// Single-precision sums of a few terms: a few units in the last place off the exact value.
constexpr double CLOSE = 2e-6;

void expect_close(float actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, CLOSE * std::abs(expected)) << what;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path scratch_dir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("vantok_prior_trainer_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

// ---- The updates ----

TEST(PriorTrainerPatternPhase, UpdatesEachGoodPatternFromTheStrengthsOfTheStartOfThePass) {
    PriorWeights weights = start_weights();
    const std::vector<TuneTeam> teams = three_teams();
    PriorTrainer trainer(weights, teams, {K1, K2});
    trainer.compute_strengths();
    // Strengths: A 2, 4, 0.5 (sum 6.5); B 2, 1 (sum 3); C 1, 8 (sum 9).
    EXPECT_EQ(trainer.strengths(), (std::vector<float>{2.0f, 4.0f, 0.5f, 2.0f, 1.0f, 1.0f, 8.0f}));
    const std::string log = captured_log([&] { trainer.pattern_phase(); });

    // K1 (weight 1) is played in A and B: W = 1 + 2, D = 2/2 + 2/6.5 + 1/3 + 1/9 = 205/117.
    expect_close(weights.pattern_weights.at(K1), 3.0 * 117.0 / 205.0, "K1");
    // K2 (weight 4) is played in C, and its strengths are still those of the start although K1
    // has changed: W = 1 + 1, D = 2/5 + (4/4)/6.5 + (2/4)/3 + (8/4)/9 = 1103/1170.
    expect_close(weights.pattern_weights.at(K2), 2.0 * 1170.0 / 1103.0, "K2");
    EXPECT_EQ(weights.pattern_weights.size(), 2u);
    // The feature weights wait for their own phase.
    EXPECT_EQ(weights.feature_weights[0], 2.0f);
    EXPECT_EQ(weights.feature_weights[1], 0.5f);

    EXPECT_NE(log.find("PParm 0,     3 wins (out of 3), 0.584046 prob, 1.000000 -> 1.712195\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("PParm 1,     2 wins (out of 3), 0.314245 prob, 4.000000 -> 2.121487\n"), std::string::npos)
        << log;
    EXPECT_LT(log.find("PParm 0,"), log.find("PParm 1,"));
}

TEST(PriorTrainerFeaturePhase, EachBitSeesTheWeightsOfTheBitsBeforeIt) {
    PriorWeights weights = start_weights();
    const std::vector<TuneTeam> teams = three_teams();
    PriorTrainer trainer(weights, teams, {K1, K2});
    const std::string log = captured_log([&] { trainer.feature_phase(); });

    // Bit 0 (weight 2) is set in every played move: W = 1 + 3,
    // D = 2/3 + (2/2)/6.5 + (1/2)/3 + (8/2)/9 = 335/234.
    const double bit0 = 4.0 * 234.0 / 335.0;
    expect_close(weights.feature_weights[0], bit0, "bit 0");
    // Bit 1 (weight 0.5), played in B, with the strengths under the new weight of bit 0:
    // A bit0, 4, 0.5; B 2, bit0 / 2; C 1, 4 bit0. W = 1 + 1,
    // D = 2/1.5 + (0.5/0.5)/(bit0 + 4.5) + (2/0.5 + (bit0/2)/0.5)/(2 + bit0/2).
    const double denominator1 = 2.0 / 1.5 + 1.0 / (bit0 + 4.5) + (4.0 + bit0) / (2.0 + bit0 / 2.0);
    expect_close(weights.feature_weights[1], 2.0 / denominator1, "bit 1");
    // A bit that no candidate has meets only the virtual win and loss: W = 1, D = 2/2.
    for (int b = 2; b < PRIOR_FEATURE_COUNT; b++) {
        EXPECT_EQ(weights.feature_weights[static_cast<std::size_t>(b)], 1.0f) << b;
    }
    // The pattern weights are left alone.
    EXPECT_EQ(weights.pattern_weights.size(), 1u);
    EXPECT_EQ(weights.pattern_weights.at(K2), 4.0f);

    EXPECT_NE(log.find("FParm 0,     4 wins (out of 3), 0.477208 prob, 2.000000 -> 2.794030\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("FParm 109,     1 wins (out of 3), 0.333333 prob, 1.000000 -> 1.000000\n"),
              std::string::npos)
        << log;
    // Afterwards the strengths match the new weights, candidate by candidate.
    std::vector<float> expected;
    for (const TuneTeam& team : teams) {
        for (const TuneCandidate& c : team.candidates) {
            expected.push_back(weights.score(c.to_features()));
        }
    }
    EXPECT_EQ(trainer.strengths(), expected);
}

TEST(PriorTrainerPatternPhase, AGoodPatternThatNeverOccursMeetsOnlyTheVirtualWinAndLoss) {
    // W = 1, D = 2 / (g + 1): the weight moves to (g + 1) / 2, for any g.
    const struct {
        float start;
        float expected;
    } cases[] = {{1.0f, 1.0f}, {3.0f, 2.0f}, {0.25f, 0.625f}};
    for (const auto& c : cases) {
        PriorWeights weights = start_weights();
        weights.pattern_weights[77] = c.start;
        const std::vector<TuneTeam> teams = three_teams();
        PriorTrainer trainer(weights, teams, {77});
        trainer.compute_strengths();
        captured_log([&] { trainer.pattern_phase(); });
        EXPECT_FLOAT_EQ(weights.pattern_weights.at(77), c.expected) << c.start;
    }
}

TEST(PriorTrainerScore, MatchesThePriorModelScoreExactly) {
    // The trainer's own scoring must give the same single-precision products as the model.
    RandomSource random(99);
    PriorWeights weights;
    PriorTrainer::reset_weights(weights);
    for (float& w : weights.feature_weights) {
        w = 0.25f + 3.0f * random.next_float();
    }
    std::vector<TuneTeam> teams(1);
    for (int i = 0; i < 200; i++) {
        MoveFeatures features;
        features.pattern_key = static_cast<int>(random.next_below(8));
        for (int b = 0; b < PRIOR_FEATURE_COUNT; b++) {
            features.features[static_cast<std::size_t>(b)] = random.next_below(4) == 0;
        }
        teams[0].candidates.push_back(TuneCandidate::from_features(features));
        EXPECT_EQ(teams[0].candidates.back().to_features().features, features.features);
    }
    for (std::int64_t key = 0; key < 4; key++) {
        weights.pattern_weights[key] = 0.5f + static_cast<float>(key);
    }
    PriorTrainer trainer(weights, teams, {});
    trainer.compute_strengths();
    for (std::size_t i = 0; i < teams[0].candidates.size(); i++) {
        EXPECT_EQ(trainer.strengths()[i], weights.score(teams[0].candidates[i].to_features())) << i;
    }
}

TEST(PriorTrainer, RefusesWeightsOrTeamsItCannotTrain) {
    PriorWeights empty;
    const std::vector<TuneTeam> teams = three_teams();
    EXPECT_THROW(PriorTrainer(empty, teams, {}), std::invalid_argument);
    PriorWeights weights = start_weights();
    std::vector<TuneTeam> bad = three_teams();
    bad[1].winner = 2;
    EXPECT_THROW(PriorTrainer(weights, bad, {}), std::invalid_argument);
    EXPECT_THROW(PriorTrainer(weights, teams, {std::int64_t{1} << 24}), std::invalid_argument);
}

// ---- The weight file ----

TEST(PriorTrainerPass, WritesTheWeightsOfThePassAndTheyReadBack) {
    const auto dir = scratch_dir("pass");
    PriorWeights weights = start_weights();
    const std::vector<TuneTeam> teams = three_teams();
    PriorTrainer trainer(weights, teams, {K2, K1});
    trainer.output_directory = dir.string();
    const std::string log = captured_log([&] {
        trainer.run_pass(1);
        trainer.run_pass(2);
    });
    EXPECT_NE(log.find("Team gathering...7 done\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Pass 1 done\n"), std::string::npos);
    EXPECT_NE(log.find("Pass 2 done\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "r_fparam1.txt"));
    ASSERT_TRUE(std::filesystem::exists(dir / "r_fparam2.txt"));
    // Nothing but the pass files is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);

    std::ifstream in(dir / "r_fparam2.txt", std::ios::binary);
    const PriorWeightList list = read_prior_weights(in);
    ASSERT_EQ(list.features.size(), static_cast<std::size_t>(PRIOR_FEATURE_COUNT));
    // Six significant digits: within half a unit of the sixth digit.
    const auto written = [](double read, float held) { return std::abs(read - held) <= 5e-6 * std::abs(held); };
    for (int b = 0; b < PRIOR_FEATURE_COUNT; b++) {
        EXPECT_TRUE(written(list.features[static_cast<std::size_t>(b)],
                            weights.feature_weights[static_cast<std::size_t>(b)])) << b;
    }
    EXPECT_NE(weights.feature_weights[0], 2.0f);  // the second pass's weights, not the start
    // The patterns in the good-pattern order, not in key order.
    EXPECT_EQ(list.pattern_keys, (std::vector<std::uint32_t>{K2, K1}));
    EXPECT_TRUE(written(list.pattern_weights[0], weights.pattern_weights.at(K2)));
    EXPECT_TRUE(written(list.pattern_weights[1], weights.pattern_weights.at(K1)));
    std::filesystem::remove_all(dir);
}

TEST(PriorTrainerFile, NumbersInTheDefaultStreamNotationWithSixDigits) {
    const auto dir = scratch_dir("format");
    PriorWeights weights;
    PriorTrainer::reset_weights(weights);
    const std::vector<float> firsts = {0.00001f, 1234567.0f, 0.5f, 2.0f, 1.0f / 3.0f, 100000.0f, 0.0001f, 123.4567f};
    for (std::size_t i = 0; i < firsts.size(); i++) {
        weights.feature_weights[i] = firsts[i];
    }
    weights.pattern_weights[42] = 0.000123456f;
    weights.pattern_weights[MoveFeatures::PASS_KEY] = 7.0f;
    const auto file = dir / "weights.txt";
    ASSERT_TRUE(save_tune_weights(file.string(), weights, {MoveFeatures::PASS_KEY, 42, 3}));

    std::string expected = "1e-05\n1.23457e+06\n0.5\n2\n0.333333\n100000\n0.0001\n123.457\n";
    for (int b = 8; b < PRIOR_FEATURE_COUNT; b++) {
        expected += "1\n";
    }
    // A good pattern without a weight yet (before the first pattern phase) is written as 1.
    expected += "\n16777215,\n42,\n3,\n\n7,\n0.000123456,\n1,\n";
    EXPECT_EQ(read_file(file), expected);

    std::ifstream in(file, std::ios::binary);
    const PriorWeightList list = read_prior_weights(in);
    EXPECT_EQ(list.pattern_keys, (std::vector<std::uint32_t>{MoveFeatures::PASS_KEY, 42, 3}));
    EXPECT_EQ(list.features[1], 1.23457e+06);
    std::filesystem::remove_all(dir);
}

TEST(PriorTrainerFile, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    const auto dir = scratch_dir("unwritable");
    PriorWeights weights;
    PriorTrainer::reset_weights(weights);
    const auto file = dir / "missing" / "r_fparam1.txt";
    bool saved = true;
    const std::string log = captured_log([&] { saved = save_tune_weights(file.string(), weights, {}); });
    EXPECT_FALSE(saved);
    EXPECT_NE(log.find("Cannot write"), std::string::npos) << log;
    EXPECT_NE(log.find("r_fparam1.txt"), std::string::npos) << log;

    // An existing file is replaced whole, never appended to.
    const auto present = dir / "present.txt";
    std::ofstream(present) << "old text that is longer than nothing\n";
    ASSERT_TRUE(save_tune_weights(present.string(), weights, {}));
    std::ifstream in(present, std::ios::binary);
    EXPECT_EQ(read_prior_weights(in).features.size(), static_cast<std::size_t>(PRIOR_FEATURE_COUNT));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    std::filesystem::remove_all(dir);
}

TEST(PriorTrainerFile, PassFilesAreNumberedFromOne) {
    EXPECT_EQ(tune_weight_file_name(1), "r_fparam1.txt");
    EXPECT_EQ(tune_weight_file_name(27), "r_fparam27.txt");
}
