// The GTP executor: what each kind of line is answered, the protocol commands, the log file.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "board/GameState.h"
#include "gtp/GtpDriver.h"
#include "gtp/GtpOutput.h"
#include "gtp/Settings.h"


namespace {

// The protocol commands never touch the game; a game is large, so it lives on the heap.
std::unique_ptr<GameState> new_game_state() {
    // A 9x9 board is enough here, and the caller takes ownership of the game.
    auto game = std::make_unique<GameState>();
    game->new_game(9, 7.5f);
    return game;
}

// Builds a fresh game on each call, so no line can depend on one run before it. The capture has to
// start before the command runs, since only text written after it is returned. What goes to
// standard error is not part of the result.
std::string answer_to(const std::string& line) {
    const auto game_owner = new_game_state();
    GameState& game = *game_owner;
    ::testing::internal::CaptureStdout();
    GtpDriver::run_command(game, line);
    return ::testing::internal::GetCapturedStdout();
}

struct LineCase {
    std::string line;
    std::string answer;
};

// Must stay defined above LINE_CASES, which concatenates it while the statics of this file are
// initialised in order of definition. Names are separated by line feeds with none after the last,
// because the table adds the two that close an answer.
const std::string LIST =
    "protocol_version\nname\nversion\nquit\nknown_command\nlist_commands\nboardsize\n"
    "clear_board\nkomi\nplay\ngenmove\nshowboard\nundo\nfinal_score\nfinal_status_list\n"
    "time_settings\ntime_left\nfixed_handicap\nplace_free_handicap\nset_free_handicap\n"
    "loadsgf\nprintsgf\nkgs-genmove_cleanup\nkgs-time_settings\nkgs-game_over\ninfluence\n"
    "mc_score\nmc_winrate\nvn_winrate\nwinrate\nheatmap";

// An answer is the sign, the id if the line had one, a blank, the text and two line feeds. Id 0 is
// a real id, so it is echoed as "=0". An id too large for an int is answered as 2147483647 and its
// command is not carried out. A carriage return at the end is dropped, but a trailing blank is
// not: "name " is unknown.
const LineCase LINE_CASES[] = {
    // Lines without an answer.
    {"", ""},
    {"\x01\x02\r", ""},
    {"#", ""},
    {"#\r", ""},
    // Whole-text commands.
    {"protocol_version", "= 2\n\n"},
    {"name", "= Vantok\n\n"},
    {"version", "= 0.11.0\n\n"},
    {"NAME\r", "= Vantok\n\n"},
    {"5 name", "=5 Vantok\n\n"},
    {"7 version", "=7 0.11.0\n\n"},
    {"0 protocol_version", "=0 2\n\n"},
    {"name x", "? unknown command\n\n"},
    {"name ", "? unknown command\n\n"},
    {"quit ", "? unknown command\n\n"},
    // Ids and what is left after them.
    {"5name", "?5 unknown command\n\n"},
    {"12", "?12 unknown command\n\n"},
    {"1 exit", "?1 unknown command\n\n"},
    {"99999999999 name", "?2147483647 unknown command\n\n"},
    // Lines that are not commands.
    {"    ", "? unknown command\n\n"},
    {"  name", "? unknown command\n\n"},
    {"# a comment", "? unknown command\n\n"},
    {"foo", "? unknown command\n\n"},
    // A command word counts only as a whole word.
    {"goodbye", "? unknown command\n\n"},
    {"tuner", "? unknown command\n\n"},
    {"bookgenx", "? unknown command\n\n"},
    {"known_commandx play", "? unknown command\n\n"},
    {"list_commandsx", "? unknown command\n\n"},
    // known_command and list_commands.
    {"known_command list_commands", "= true\n\n"},
    {"known_command heatmap", "= true\n\n"},
    {"KNOWN_COMMAND PLAY", "= true\n\n"},
    {"3 known_command quit", "=3 true\n\n"},
    {"known_command exit", "= false\n\n"},
    {"known_command go", "= false\n\n"},
    {"known_command kgs-chat", "= false\n\n"},
    {"known_command playx", "= false\n\n"},
    {"known_command", "? syntax not understood\n\n"},
    {"known_command ", "? syntax not understood\n\n"},
    // A failure text ends with the answer's one empty line, never with a line feed of its own.
    {"time_left x 10 0", "? Color in time adjust not understood.\n\n"},
    {"4 time_left purple 10 0", "?4 Color in time adjust not understood.\n\n"},
    {"list_commands", "= " + LIST + "\n\n"},
    {"9 list_commands", "=9 " + LIST + "\n\n"},
};

class RunCommand : public ::testing::TestWithParam<LineCase> {};

TEST_P(RunCommand, WritesTheAnswer) {
    // The line is streamed because the generated tests are told apart only by their index in the
    // table.
    EXPECT_EQ(answer_to(GetParam().line), GetParam().answer) << "line: " << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Lines, RunCommand, ::testing::ValuesIn(LINE_CASES));

// Of a line past the input limit only its start is kept: enough for the id, never executed.
TEST(RefuseTooLong, AnswersAFailureWithTheLinesId) {
    const struct {
        const char* start;
        const char* answer;
    } cases[] = {
        {"play b xxxx", "? line too long\n\n"},
        {"12 play b xxxx", "?12 line too long\n\n"},
        {"quit", "? line too long\n\n"},
        {"\x01\x02", "? line too long\n\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        // With "quit" the process would end if the start were executed, so reaching the comparison
        // shows it was only refused. Control characters alone get a failure here, while
        // run_command answers nothing to them.
        GtpDriver::refuse_too_long(c.start);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.answer) << c.start;
    }
}

TEST(CommandNames, HoldThirtyOneDistinctNames) {
    const auto& names = GtpDriver::command_names;
    // Fatal on a mismatch, so front() and back() are never called on an empty list.
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names.front(), "protocol_version");
    EXPECT_EQ(names.back(), "heatmap");
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a name with itself.
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_NE(names[i], names[j]);
        }
    }
}

using RunCommandDeathTest = ::testing::Test;

TEST_F(RunCommandDeathTest, ExitAndQuitEndTheProcessWithCodeZero) {
    const auto game_owner = new_game_state();
    GameState& game = *game_owner;
    // Each statement runs in a child process, so the test itself survives to check the next line.
    // "exit" ends the engine too, although known_command answers false for it.
    EXPECT_EXIT(GtpDriver::run_command(game, "exit"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(GtpDriver::run_command(game, "EXIT\r"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(GtpDriver::run_command(game, "quit"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(GtpDriver::run_command(game, "4 quit"), ::testing::ExitedWithCode(0), "");
}

std::string read_file(std::FILE* file) {
    // A stream that was just written must be flushed or repositioned before it is read. The file
    // stays open, and closing it is left to the caller.
    std::fflush(file);
    std::rewind(file);
    std::string content;
    char chunk[256];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        content.append(chunk, got);
    }
    return content;
}

TEST(LogFile, HoldsRawInputLinesAndAnswersAsWritten) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The log file is a global setting, so the test has to reset it before closing the file, or
    // later answers would go to a closed stream.
    Settings::log_file = file;
    const auto game_owner = new_game_state();
    GameState& game = *game_owner;
    ::testing::internal::CaptureStdout();
    for (const std::string line : {"5 NAME\r", "", "foo", "known_command\tplay"}) {
        // The input is logged by this separate call, before the command runs, so each ">>" line
        // precedes its answer in the file.
        log_input(line);
        GtpDriver::run_command(game, line);
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    Settings::log_file = nullptr;

    EXPECT_EQ(out, "=5 Vantok\n\n? unknown command\n\n= true\n\n");
    // The empty line leaves just ">>" and no answer. The carriage return, capitals and tab are
    // logged untouched, though the executor still understood both commands.
    EXPECT_EQ(read_file(file),
              ">>5 NAME\r\n=5 Vantok\n\n>>\n>>foo\n? unknown command\n\n"
              ">>known_command\tplay\n= true\n\n");
    std::fclose(file);
}

TEST(AnswerPrinters, KeepTheBlankAfterTheSignForAnEmptyText) {
    ::testing::internal::CaptureStdout();
    // An id of -1 means the line had none, so no number follows the sign. The line feed inside the
    // third text is passed through as it stands.
    gtp_printf(-1, "%s", "");
    gtp_fail_printf(3, "%s", "");
    gtp_printf(2, "a\nb");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "= \n\n?3 \n\n=2 a\nb\n\n");
}

}  // namespace
