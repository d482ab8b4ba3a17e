// Tests of the playout weights: their preparation and the weight file that holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "playout/PlayoutWeightFile.h"
#include "playout/PlayoutWeights.h"
#include "tests/playout/PatternTableAccess.h"

namespace {

using playout_code::FEATURE_COUNT;
using playout_code::PATTERN_COUNT;

// Checks how the global playout weights are derived from the shipped weight file, and the text
// format of that file. One group reads the file back, applies the temperature formula and compares
// the results with the prepared globals, after a call to pattern_table_for_tests(). The other
// group runs the reader and writer against each other, then feeds the reader edited copies that it
// must refuse. The base factors come in two builds, so some expectations depend on which bases
// file is present.
const std::string WEIGHT_FILE = std::string(VANTOK_SOURCE_DIR) + "/playout/data/playout_weights.txt";

// Binary mode keeps the line breaks as stored, which the byte-for-byte comparison with the
// writer's output relies on. A file that cannot be opened comes back as an empty string, not as an
// error here.
std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The prepared feature weights at temperature 1, to the 6 significant digits they are known to.
constexpr std::array<double, FEATURE_COUNT> PREPARED_FEATURE_WEIGHTS = {
    0.000141874, 2.63617, 3.54339, 0.369082, 0.000984009, 1.97365e-06, 0.0102506, 0.0224971,
    0.894445, 0.00252932, 153.453, 939.285, 2301.2, 0.624669, 11.637, 721.046,
    0.15746, 0.627844, 0.427171, 5.12135e-06, 45.8217, 59.5337,
};

const std::string BASES_FILE = std::string(VANTOK_SOURCE_DIR) + "/playout/data/playout_bases.txt";

// Whether the build multiplies the built-in weights by the shipped base factors ("given") or by
// 1.0 ("one", for a file that a trainer wrote).
bool given_bases() {
    std::istringstream file(read_file(BASES_FILE));
    std::string word;
    // Only the first word decides. A missing or empty file leaves the word empty and so counts as
    // not given.
    file >> word;
    return word == "given";
}

TEST(PlayoutWeights, PreparedFeatureWeightsAreTheProductsOfWeightAndBase) {
    pattern_table_for_tests();
    // The expected values below use the exponent 1, so they hold only at this temperature.
    ASSERT_EQ(Settings::playout_weight_temperature, 1.0f);
    std::istringstream file(read_file(WEIGHT_FILE));
    const PlayoutWeightSet built_in = read_playout_weights(file);
    for (int k = 0; k < FEATURE_COUNT; ++k) {
        // Exact equality is fair because the expected value goes through the same function with
        // the same floats.
        EXPECT_EQ(playout_feature_weights[k], prepared_playout_weight(built_in.features[k], playout_feature_base[k], 1.0f))
            << "feature " << k;
        if (!given_bases()) {
            EXPECT_EQ(playout_feature_base[k], 1.0f) << "feature " << k;
        }
    }
}

// The untrained file with the shipped bases gives these prepared weights.
TEST(PlayoutWeights, ShippedBasesGiveTheKnownPreparedWeights) {
    if (!given_bases()) {
        GTEST_SKIP() << "the built-in weights are a trainer's, used with base factors 1.0";
    }
    pattern_table_for_tests();
    for (int k = 0; k < FEATURE_COUNT; ++k) {
        // The tolerance is relative because the weights run from about 2e-06 to 2301: for 153.453
        // it is about 0.0015. A fixed tolerance would be too loose for the small ones or too tight
        // for the large ones.
        EXPECT_NEAR(playout_feature_weights[k], PREPARED_FEATURE_WEIGHTS[k], PREPARED_FEATURE_WEIGHTS[k] * 1e-5)
            << "feature " << k;
    }
}

TEST(PlayoutWeights, PreparedPatternWeightsAreTheBuiltInWeights) {
    pattern_table_for_tests();
    std::istringstream file(read_file(WEIGHT_FILE));
    const PlayoutWeightSet built_in = read_playout_weights(file);
    for (int i = 0; i < PATTERN_COUNT; ++i) {
        // Pattern bases must be 1 in both builds, unlike the feature bases, so the prepared weight
        // is the file's own number.
        ASSERT_EQ(playout_pattern_base[i], 1.0f);
        ASSERT_EQ(playout_pattern_weights[i], built_in.patterns[i]) << "pattern " << i;
    }
}

struct PreparationCase {
    float weight;
    float base;
    float temperature;
};

class PlayoutWeightPreparation : public ::testing::TestWithParam<PreparationCase> {};

// The third argument of prepared_playout_weight is the exponent, the reciprocal of the
// temperature. With weight 2, base 8 and temperature 2 the product 16 is raised to 0.5, giving 4;
// with 0.5, 0.5 and temperature 0.5 the product 0.25 is squared to 0.0625.
TEST_P(PlayoutWeightPreparation, RaisesTheProductToOneOverTheTemperature) {
    const auto [weight, base, temperature] = GetParam();
    const float product = weight * base;
    // The product and the reciprocal are rounded to float before the power is taken in double.
    // Another order of rounding could change the last bit and break the exact comparison.
    const float expected = static_cast<float>(std::pow(static_cast<double>(product), static_cast<double>(1.0f / temperature)));
    EXPECT_EQ(prepared_playout_weight(weight, base, 1.0f / temperature), expected);
}

INSTANTIATE_TEST_SUITE_P(Temperatures, PlayoutWeightPreparation,
                         ::testing::Values(PreparationCase{0.226326f, 0.000626856f, 1.0f},
                                           PreparationCase{1.16569f, 1974.1f, 1.0f},
                                           PreparationCase{2.0f, 8.0f, 2.0f},
                                           PreparationCase{0.5f, 0.5f, 0.5f},
                                           PreparationCase{1.0f, 1.0f, 3.0f}));

TEST(PlayoutWeights, TemperatureOneLeavesTheProduct) {
    EXPECT_EQ(prepared_playout_weight(0.690014f, 7.29207f, 1.0f), 0.690014f * 7.29207f);
    EXPECT_NEAR(prepared_playout_weight(0.690014f, 7.29207f, 1.0f), 5.03164f, 1e-5);
    // Here 0.5 is already the exponent, as for temperature 2: the square root of 16.
    EXPECT_EQ(prepared_playout_weight(2.0f, 8.0f, 0.5f), 4.0f);
}

TEST(PlayoutWeightFile, TheBuiltInFileHasTheTrainersForm) {
    const std::string text = read_file(WEIGHT_FILE);
    // 22 feature lines, one empty separator and 23518 pattern lines, each ended by a line break,
    // the last one included.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23541);
    std::istringstream in(text);
    const PlayoutWeightSet weights = read_playout_weights(in);
    std::ostringstream out;
    write_playout_weights(out, weights.features, weights.patterns);
    EXPECT_EQ(out.str(), text);
}

// Features are written with up to nine significant digits and their zero-based index, patterns in
// exponent form with nine decimals.
TEST(PlayoutWeightFile, LinesHaveTheirExactForm) {
    PlayoutWeightSet weights;
    weights.features.fill(1.0f);
    weights.patterns.fill(1.0f);
    weights.features[0] = 0.001953125f;
    weights.features[1] = 1e-12f;
    weights.features[2] = 1e12f;
    // Floats of this size are 8 apart, so the stored value is 123456792, which is what the writer
    // must print.
    weights.features[3] = 123456789.0f;
    weights.features[4] = 3.0517578125e-05f;
    weights.patterns[0] = 0.5f;
    weights.patterns[1] = 1e-12f;
    weights.patterns[2] = 8340.25f;
    std::ostringstream out;
    write_playout_weights(out, weights.features, weights.patterns);
    std::istringstream lines(out.str());
    std::string line;
    const char* expected[] = {"0.001953125f, /* = 0 */", "9.99999996e-13f, /* = 1 */", "9.99999996e+11f, /* = 2 */",
                              "123456792f, /* = 3 */", "3.05175781e-05f, /* = 4 */", "1f, /* = 5 */"};
    for (const char* e : expected) {
        std::getline(lines, line);
        EXPECT_EQ(line, e);
    }
    // Skips the remaining feature lines so that the next read lands on the separator.
    for (int j = 6; j < FEATURE_COUNT; ++j) {
        std::getline(lines, line);
    }
    std::getline(lines, line);
    EXPECT_EQ(line, "");
    const char* patterns[] = {"5.000000000e-01f,", "9.999999960e-13f,", "8.340250000e+03f,", "1.000000000e+00f,"};
    for (const char* e : patterns) {
        std::getline(lines, line);
        EXPECT_EQ(line, e);
    }
}

TEST(PlayoutWeightFile, ReadsBackWhatItWrites) {
    PlayoutWeightSet weights;
    for (int k = 0; k < FEATURE_COUNT; ++k) {
        // Spreads the features from 2^-11 up to 3174.4, so both small and large exponents are
        // covered.
        weights.features[k] = std::ldexp(1.0f + 0.1f * static_cast<float>(k), k - 11);
    }
    for (int i = 0; i < PATTERN_COUNT; ++i) {
        // Stepping one float upward gives values that need their full precision in the text. Where
        // i % 977 is 0, the result is the smallest positive float, so the reader must also take
        // subnormal numbers.
        weights.patterns[i] = std::nextafter(static_cast<float>(i % 977) / 37.0f, 1e12f);
    }
    std::stringstream file;
    write_playout_weights(file, weights.features, weights.patterns);
    const PlayoutWeightSet back = read_playout_weights(file);
    EXPECT_EQ(back.features, weights.features);
    EXPECT_EQ(back.patterns, weights.patterns);
}

TEST(PlayoutWeightFile, AcceptsWindowsLineBreaks) {
    std::string text = read_file(WEIGHT_FILE);
    std::string crlf;
    for (char c : text) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    std::istringstream in(crlf);
    // Only acceptance is checked here; the values read are not compared.
    EXPECT_NO_THROW(read_playout_weights(in));
}

// A damaged copy of the built-in file: the named line (1-based) replaced, or removed when
// the replacement is null; the error must name the line.
struct DamageCase {
    const char* what;
    // May be one past the last line, in which case the replacement is appended and must not be
    // null.
    int line;
    const char* replacement;
    const char* reported_line;
};

class DamagedPlayoutWeightFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPlayoutWeightFile, IsRejectedWithTheLineNamed) {
    const DamageCase& c = GetParam();
    std::istringstream original(read_file(WEIGHT_FILE));
    std::string text;
    std::string line;
    for (int n = 1; std::getline(original, line); ++n) {
        if (n == c.line) {
            if (c.replacement == nullptr) {
                continue;
            }
            line = c.replacement;
        }
        text += line + '\n';
    }
    // The loop never reaches a line past the end, so the extra line is added here.
    if (c.line > 23541) {
        text += std::string(c.replacement) + '\n';
    }
    std::istringstream in(text);
    try {
        read_playout_weights(in);
        FAIL() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(std::string("line ") + c.reported_line + ":"), std::string::npos)
            << c.what << ": " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedPlayoutWeightFile,
    ::testing::Values(DamageCase{"feature index out of order", 2, "2.25457001f, /* = 2 */", "2"},
                      DamageCase{"feature line without its comment", 5, "0.660876989f,", "5"},
                      DamageCase{"missing separator line", 23, nullptr, "23"},
                      DamageCase{"text in the separator line", 23, "x", "23"},
                      DamageCase{"pattern weight that is not a number", 24, "abcf,", "24"},
                      DamageCase{"pattern weight without its suffix", 100, "1.000000000e+00", "100"},
                      DamageCase{"negative pattern weight", 200, "-1.000000000e+00f,", "200"},
                      DamageCase{"pattern weight that is not finite", 300, "inff,", "300"},
                      DamageCase{"pattern weight with a leading blank", 400, " 1.0f,", "400"},
                      DamageCase{"weight out of range", 500, "1e99f,", "500"},
                      DamageCase{"missing last pattern", 23541, nullptr, "23541"},
                      DamageCase{"one pattern too many", 23542, "1.000000000e+00f,", "23542"}));

TEST(PlayoutWeightFile, AnEmptyFileIsRejected) {
    std::istringstream in("");
    EXPECT_THROW(read_playout_weights(in), std::runtime_error);
}

TEST(PlayoutWeightFile, AFileThatCannotBeCreatedIsNotWritten) {
    PlayoutWeightSet weights;
    // The folder does not exist, and the failure must come back as false; an exception would fail
    // the test.
    EXPECT_FALSE(save_playout_weights("/nonexistent-folder/weights.txt", weights.features, weights.patterns));
}

}  // namespace
