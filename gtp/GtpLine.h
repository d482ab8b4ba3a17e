// Turns a raw GTP input line into its cleaned form and splits off its numeric id.
#pragma once

#include <string>

// Tabs become blanks, other control bytes (but NUL and line feed) are dropped, runs of white
// space shrink to their first character, and ASCII letters are lowered unless the raw line
// contains "loadsgf" (so that file names keep their case). Leading and trailing blanks stay.
// The file-name argument (the word after the command word) of printsgf and of the tool
// commands bookgen, tune, rltune, sltune and nettune keeps its case too.
std::string clean_line(const std::string& raw);

struct CommandText {
    int id;             // -1 when the line has no id
    std::string text;   // the command with its arguments
};

// A cleaned line that starts with a digit carries an id: the number, then exactly one more
// character (normally a blank) is skipped, and the rest is the command text. An id too large
// for an int comes back as INT_MAX with an empty command text.
CommandText split_id(const std::string& cleaned);
