// Cleaning of raw GTP lines and reading of their ids.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "gtp/GtpLine.h"

namespace {

// Checks the two steps that turn a raw GTP line into a command: clean_line normalises the
// characters, then split_id takes a leading number off the cleaned text. Both run from tables, one
// test for each row. The id rows are therefore written as already cleaned text.
struct CleanCase {
    const char* what;
    std::string raw;
    std::string cleaned;
};

// The literal with \x08 is split in two because the following "a" is a hex digit and would join
// the escape. The NUL row passes its length, as a plain literal would end at the NUL.
const CleanCase CLEAN_CASES[] = {
    {"tab becomes blank, carriage return dropped", "genmove\tb\r", "genmove b"},
    {"blank runs shrink, one leading blank stays", "  genmove   b", " genmove b"},
    {"trailing blank stays", "name ", "name "},
    {"capitals are lowered", "GENMOVE B", "genmove b"},
    {"upper-case LOADSGF is lowered whole", "LOADSGF Game.sgf", "loadsgf game.sgf"},
    {"loadsgf keeps the file name's case", "loadsgf Game.sgf", "loadsgf Game.sgf"},
    {"loadsgf anywhere keeps the case", "7 LoadSGF x loadsgf Y", "7 LoadSGF x loadsgf Y"},
    {"control bytes and DEL vanish", "\x01pl\x08" "ay\x1f b\x7f", "play b"},
    {"dropped byte does not end a blank run", "play \x7f b", "play b"},
    {"only control bytes", "\x01\x02\r", ""},
    {"only blanks", "    ", " "},
    {"tabs and blanks mix into one", " \t \t", " "},
    {"line feed is white space", "a\n b", "a\nb"},
    {"high bytes kept, never white space or lowered", "x\xa0  \xc3\x89", "x\xa0 \xc3\x89"},
    {"NUL is kept", std::string("a\0b", 3), std::string("a\0b", 3)},
};

class CleanLine : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanLine, GivesTheCleanedText) {
    EXPECT_EQ(clean_line(GetParam().raw), GetParam().cleaned) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanLine, ::testing::ValuesIn(CLEAN_CASES));

struct IdCase {
    std::string cleaned;
    int id;
    std::string text;
};

// An id of -1 means none was read, as with a leading blank. The largest int keeps its command
// text, while a number beyond it becomes INT_MAX and the text is lost.
const IdCase ID_CASES[] = {
    {"genmove b", -1, "genmove b"},
    {"12 genmove b", 12, "genmove b"},
    {"12", 12, ""},
    {"12 ", 12, ""},
    {"5name", 5, "ame"},      // exactly one character after the number is skipped
    {"007 name", 7, "name"},
    {" 5 name", -1, " 5 name"},
    {"2147483647 name", INT_MAX, "name"},
    {"99999999999 name", INT_MAX, ""},
    {"", -1, ""},
};

class SplitId : public ::testing::TestWithParam<IdCase> {};

TEST_P(SplitId, ReadsIdAndCommandText) {
    const CommandText got = split_id(GetParam().cleaned);
    EXPECT_EQ(got.id, GetParam().id);
    EXPECT_EQ(got.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitId, ::testing::ValuesIn(ID_CASES));

}  // namespace
