// File names typed after printsgf and the tool commands keep their case through the line cleaning.
#include <gtest/gtest.h>

#include <string>

#include "gtp/GtpLine.h"

namespace {

// One line as typed and as clean_line must return it. The texts are std::string rather than char
// pointers, so a mismatch is a comparison of contents; what is only printed when a case fails.
struct FileNameCase {
    const char* what;
    std::string raw;
    std::string cleaned;
};

// Case survives only in the one word after a file command, and that command must come first or
// after an id and a blank: "12 printsgf Out/Game.sgf" keeps its name, "5printsgf Game.sgf" is
// lowered whole. In the row with \x01 the escape ends before G, which is no hex digit; that byte
// is dropped and the name closes up to "MyGame.sgf".
const FileNameCase FILE_NAME_CASES[] = {
    {"printsgf keeps the name", "printsgf Game.SGF", "printsgf Game.SGF"},
    {"upper-case command word still names printsgf", "PRINTSGF Game.sgf", "printsgf Game.sgf"},
    {"with an id", "12 printsgf Out/Game.sgf", "12 printsgf Out/Game.sgf"},
    {"only the name, not the words after it", "printsgf A.sgf MORE", "printsgf A.sgf more"},
    {"blank runs and tabs are cleaned first", "printsgf\t \tMy\x01Game.sgf\r",
     "printsgf MyGame.sgf"},
    {"bookgen", "bookgen Games.SGF", "bookgen Games.SGF"},
    {"tune", "tune Pro.sgf", "tune Pro.sgf"},
    {"rltune", "RLTUNE Pro.sgf", "rltune Pro.sgf"},
    {"sltune", "sltune Pro.sgf", "sltune Pro.sgf"},
    {"nettune", "nettune Pro.sgf", "nettune Pro.sgf"},
    // Everything else is lowered as before.
    {"no file name", "PRINTSGF", "printsgf"},
    {"a word that only begins like a command", "TUNER Pro.sgf", "tuner pro.sgf"},
    {"other commands", "PLAY B D4", "play b d4"},
    {"a file command word as an argument", "KNOWN_COMMAND PRINTSGF X", "known_command printsgf x"},
    {"a leading blank is no command", " printsgf Game.sgf", " printsgf game.sgf"},
    {"an id without its blank", "5printsgf Game.sgf", "5printsgf game.sgf"},
    {"loadsgf keeps the whole line", "loadsgf Game.sgf PRINTSGF", "loadsgf Game.sgf PRINTSGF"},
};

class FileNameCleaning : public ::testing::TestWithParam<FileNameCase> {};

// Calls clean_line directly, without a game or a file, so a failure points at the cleaning alone.
TEST_P(FileNameCleaning, KeepsOnlyTheFileNamesCase) {
    EXPECT_EQ(clean_line(GetParam().raw), GetParam().cleaned) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileNameCleaning, ::testing::ValuesIn(FILE_NAME_CASES));

}  // namespace
