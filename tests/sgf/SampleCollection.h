// The collection of 1,000 real games that some tests read from the shared data folder beside
// the checkout. A clone without that folder skips those tests instead of failing them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::string sample_collection() {
    return std::string(VANTOK_DATA_DIR) + "/games/sample-1000.sgf";
}

// In a test body or SetUp: skips the test, saying why, when the collection is missing.
#define SKIP_WITHOUT_SAMPLE_COLLECTION()                                       \
    if (!std::filesystem::is_regular_file(sample_collection())) {              \
        GTEST_SKIP() << "no game data at " << sample_collection();             \
    }
