/*
 * Checks how a move's pattern key and feature bits become one score, and how the weight file
 * behind that score is written, read and refused. The score tests build small models by hand and
 * compare products, so they need no file. The tests of the built-in weights parse the source
 * tree's file separately and expect the loaded model to match it value for value. The file tests
 * pass text through string streams, first as a round trip and then as a table of malformed inputs.
 * The layout they assume is 110 feature lines, an empty line, the pattern keys, another empty
 * line, then one weight per key.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "playout/MoveFeatures.h"
#include "playout/PriorWeightFile.h"
#include "playout/PriorWeights.h"
#include "tests/board/BoardFixtures.h"

namespace {

// A parse failure leaves here as the reader's exception, which the error tests catch.
PriorWeightList read_text(const std::string& text) {
    std::istringstream in(text);
    return read_prior_weights(in);
}

// With the default argument each line is two characters, the digit and the newline, so the error
// cases can cut whole lines by offset: substr(2) drops one line and substr(4) drops two.
std::string feature_lines(const std::string& line = "1") {
    std::string text;
    for (int b = 0; b < PRIOR_FEATURE_COUNT; b++) {
        text += line + "\n";
    }
    return text;
}

// Fills in the key and bits directly, so a score can be tested without a board position.
MoveFeatures features_with(int key, const std::vector<int>& bits) {
    MoveFeatures features;
    features.pattern_key = key;
    for (int b : bits) {
        features.features.set(b);
    }
    return features;
}

// A model whose feature weight of bit b is 1 + b / 64 and with two pattern weights.
PriorWeights sample_weights() {
    PriorWeights weights;
    for (int b = 0; b < PRIOR_FEATURE_COUNT; b++) {
        // Sixty-fourths are exact in a float and no two bits share a weight, so using one wrong
        // bit shows in the product. Bit 0 gets 1.0, bit 64 gets 2.0 and the last bit, 109, gets
        // 2.703125.
        weights.feature_weights.push_back(1.0f + static_cast<float>(b) / 64.0f);
    }
    weights.pattern_weights[0xaaaaaa] = 0.564767f;
    weights.pattern_weights[MoveFeatures::PASS_KEY] = 5.7515f;
    return weights;
}

}  // namespace

// ---- Scores ----

TEST(PriorWeightsScore, PatternWeightTimesTheWeightsOfTheSetBits) {
    const PriorWeights weights = sample_weights();
    // The bits give 1.046875 * 1.75 * 2.703125, about 4.952, and the pattern weight brings that to
    // about 2.797.
    const float expected = 0.564767f * weights.feature_weights[3] * weights.feature_weights[48]
                           * weights.feature_weights[109];
    EXPECT_FLOAT_EQ(weights.score(features_with(0xaaaaaa, {3, 48, 109})), expected);
    // The pass key has its own weight.
    const float pass = 5.7515f * weights.feature_weights[10] * weights.feature_weights[65];
    EXPECT_FLOAT_EQ(weights.score(features_with(MoveFeatures::PASS_KEY, {10, 65})), pass);
}

TEST(PriorWeightsScore, UnknownKeyScoresByItsFeaturesAlone) {
    const PriorWeights weights = sample_weights();
    // The key is absent from the model, so it contributes a factor of 1 and the score is 1.0 *
    // 2.0. With no bits set either, the empty product 1 remains.
    EXPECT_FLOAT_EQ(weights.score(features_with(0x123456, {0, 64})),
                    weights.feature_weights[0] * weights.feature_weights[64]);
    EXPECT_FLOAT_EQ(weights.score(features_with(0x123456, {})), 1.0f);
}

// A model without feature weights must ignore the set bits instead of indexing its empty vector,
// so the score is the pattern weight, or 1 when that is absent too.
TEST(PriorWeightsScore, EmptyModelsScoreByWhatTheyHave) {
    PriorWeights empty;
    EXPECT_FLOAT_EQ(empty.score(features_with(0xaaaaaa, {1, 2, 3})), 1.0f);
    PriorWeights patterns_only;
    patterns_only.pattern_weights[0xaaaaaa] = 0.25f;
    EXPECT_FLOAT_EQ(patterns_only.score(features_with(0xaaaaaa, {1, 2, 3})), 0.25f);
}

// ---- The built-in weights ----

TEST(PriorWeightsDefaults, LoadsTheWeightFileOfTheSourceTree) {
    // Binary mode hands the reader the file's bytes without newline translation.
    std::ifstream in(std::string(VANTOK_SOURCE_DIR) + "/playout/data/prior_weights.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const PriorWeightList file = read_prior_weights(in);

    PriorWeights weights;
    weights.pattern_weights[42] = 3.0f;  // replaced, not merged
    const std::string message = captured_log([&] { weights.load_defaults(); });
    EXPECT_EQ(message, std::to_string(PRIOR_FEATURE_COUNT) + " feature weights loaded, "
                           + std::to_string(file.pattern_keys.size()) + " patterns\n");
    ASSERT_EQ(weights.feature_weights.size(), file.features.size());
    for (std::size_t b = 0; b < file.features.size(); b++) {
        // Exact equality is intended: the reader yields doubles and the model holds floats, so
        // both sides are the same double narrowed once.
        EXPECT_EQ(weights.feature_weights[b], static_cast<float>(file.features[b])) << b;
    }
    // The reader refuses repeated keys, so equal sizes together with a successful lookup of each
    // file key mean that the map holds those keys and no leftover one.
    ASSERT_EQ(weights.pattern_weights.size(), file.pattern_keys.size());
    for (std::size_t i = 0; i < file.pattern_keys.size(); i++) {
        EXPECT_EQ(weights.pattern_weights.at(file.pattern_keys[i]), static_cast<float>(file.pattern_weights[i]));
    }
}

TEST(PriorWeightsDefaults, InstanceIsLoadedOnce) {
    // This call stays outside the capture because it may be the one that loads the weights and
    // logs the message. The captured call after it must then be silent.
    PriorWeights& first = PriorWeights::get_instance();
    EXPECT_EQ(first.feature_weights.size(), static_cast<std::size_t>(PRIOR_FEATURE_COUNT));
    const std::string again = captured_log([] { PriorWeights::get_instance(); });
    EXPECT_EQ(again, "");
    EXPECT_EQ(&PriorWeights::get_instance(), &first);
}

// ---- The weight file ----

TEST(PriorWeightFile, WriteThenReadGivesTheWeightsBack) {
    std::vector<float> features(PRIOR_FEATURE_COUNT, 1.0f);
    features[48] = 0.0924487f;
    features[66] = 428.718f;
    features[3] = 2e-05f;
    // The keys are deliberately unsorted, so the comparison after reading also shows that file
    // order is kept. 0xffffff is the largest key that fits in 24 bits.
    const std::vector<std::int64_t> keys = {0xffffff, 0xaaaaaa, 0xaaaaab};
    const std::vector<float> pattern_weights = {5.7515f, 0.564767f, 0.0374317f};
    std::ostringstream out;
    write_prior_weights(out, features, keys, pattern_weights);
    const std::string text = out.str();
    // The stream's default notation: 6 significant digits, exponent form for small numbers.
    EXPECT_NE(text.find("\n0.0924487\n"), std::string::npos);
    EXPECT_NE(text.find("\n2e-05\n"), std::string::npos);
    // The leading pair of newlines is the end of the last feature line followed by the empty
    // separator line. Keys and pattern weights each carry a trailing comma, while feature lines
    // have none.
    EXPECT_NE(text.find("\n\n16777215,\n11184810,\n11184811,\n\n5.7515,\n0.564767,\n0.0374317,\n"),
              std::string::npos);

    const PriorWeightList list = read_text(text);
    ASSERT_EQ(list.features.size(), features.size());
    for (std::size_t b = 0; b < features.size(); b++) {
        // The values above have at most six significant digits, which a float preserves through
        // text, so narrowing the parsed double restores the same float. Values needing more digits
        // could come back changed.
        EXPECT_EQ(static_cast<float>(list.features[b]), features[b]) << b;
    }
    EXPECT_EQ(list.pattern_keys, (std::vector<std::uint32_t>{0xffffff, 0xaaaaaa, 0xaaaaab}));
    ASSERT_EQ(list.pattern_weights.size(), 3u);
    EXPECT_EQ(static_cast<float>(list.pattern_weights[2]), 0.0374317f);
}

TEST(PriorWeightFile, NeutralFileHasNoPatterns) {
    // The first added newline is the empty line closing the features, and the second closes a key
    // list with no entries.
    const PriorWeightList list = read_text(feature_lines() + "\n\n");
    EXPECT_EQ(list.features, std::vector<double>(PRIOR_FEATURE_COUNT, 1.0));
    EXPECT_TRUE(list.pattern_keys.empty());
    EXPECT_TRUE(list.pattern_weights.empty());
    // Lines ending in a carriage return read the same.
    EXPECT_EQ(read_text(feature_lines("1\r") + "\r\n\r\n").features.size(), 110u);
}

// The name becomes part of the generated test's name, so it must be unique in the table and made
// of letters, digits or underscores.
struct BadFile {
    const char* name;
    std::string text;
    const char* line;  // the line the error names
};

class PriorWeightFileErrors : public testing::TestWithParam<BadFile> {};

TEST_P(PriorWeightFileErrors, NamesTheOffendingLine) {
    try {
        read_text(GetParam().text);
        FAIL() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(std::string("line ") + GetParam().line + ":"), std::string::npos)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PriorWeightFileErrors,
    testing::Values(BadFile{"Empty", "", "1"},
                    BadFile{"TooFewFeatures", feature_lines().substr(4) + "\n\n", "109"},
                    BadFile{"TooManyFeatures", feature_lines() + "1\n\n\n", "111"},
                    BadFile{"NotANumber", "x\n" + feature_lines().substr(2) + "\n\n", "1"},
                    BadFile{"NegativeWeight", feature_lines() + "\n5,\n\n-1,\n", "114"},
                    BadFile{"InfiniteWeight", "inf\n" + feature_lines().substr(2) + "\n\n", "1"},
                    BadFile{"KeyWithoutComma", feature_lines() + "\n5\n\n1,\n", "112"},
                    BadFile{"KeyBeyond24Bits", feature_lines() + "\n16777216,\n\n1,\n", "112"},
                    BadFile{"NegativeKey", feature_lines() + "\n-3,\n\n1,\n", "112"},
                    BadFile{"RepeatedKey", feature_lines() + "\n5,\n5,\n\n1,\n1,\n", "113"},
                    BadFile{"NoSecondEmptyLine", feature_lines() + "\n5,\n", "113"},
                    BadFile{"TooFewPatternWeights", feature_lines() + "\n5,\n6,\n\n1,\n", "116"},
                    BadFile{"TooManyPatternWeights", feature_lines() + "\n5,\n\n1,\n2,\n", "115"},
                    BadFile{"TextAfterTheEnd", feature_lines() + "\n\nx\n", "113"}),
    [](const testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });
