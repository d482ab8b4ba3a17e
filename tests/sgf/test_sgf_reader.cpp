#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtp/Settings.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"
#include "tests/tactics/AllocationFailure.h"

namespace {

// The stop argument is the index of the last game wanted, not a count: 0 gives one game and 1
// gives two. The default reads to the end.
std::vector<std::string> split(const std::string& text, unsigned stop = SgfReader::ALL_GAMES) {
    std::istringstream input(text);
    return SgfReader::split_games(input, stop);
}

// Captures what log_printf writes to the log file while it lives.
class LogCapture {
public:
    // The log settings are global, so two captures must not overlap: the second would take over
    // the output, and its end would switch logging to file off for the first.
    LogCapture() : file(std::tmpfile()) {
        Settings::log_file = file;
        Settings::quiet = false;
    }
    // The pointer is cleared before the file is closed, so that no log call can write to a closed
    // stream.
    ~LogCapture() {
        Settings::log_file = nullptr;
        std::fclose(file);
    }
    // Written text may still sit in the stream's buffer, hence the flush, and a stream must be
    // repositioned between writing and reading. Reading runs to the end of the file, so what is
    // logged afterwards is appended.
    std::string text() {
        std::fflush(file);
        std::rewind(file);
        std::string result;
        char buffer[256];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
            result.append(buffer, got);
        }
        return result;
    }

private:
    std::FILE* file;
};

// The process id keeps test runs that go on at the same time apart; within one run, the callers
// must choose different names.
std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("vantok_sgf_" + std::to_string(::getpid()) + "_" + name)).string();
}

}  // namespace

// One row of the splitting table. The name becomes part of the test's name, so it must be unique
// and hold just letters, digits and underscores, as GoogleTest demands.
struct SplitCase {
    const char* name;
    std::string input;
    unsigned stop;
    std::vector<std::string> games;
};

class SplitGames : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitGames, CutsAsExpected) {
    const auto& c = GetParam();
    EXPECT_EQ(split(c.input, c.stop), c.games);
}

// Expected games start after the "(;" and keep their final parenthesis: "(;A[1])(;B[2])" gives
// "A[1])" and "B[2])". An unfinished game is dropped when a complete one came before it, but kept
// when it is all there is. Input with no parenthesis comes back whole, so even empty input gives
// one entry.
INSTANTIATE_TEST_SUITE_P(
    Collections, SplitGames,
    ::testing::Values(
        SplitCase{"no_parenthesis_is_one_game", "GM[1];B[aa]\n", SgfReader::ALL_GAMES,
                  {"GM[1];B[aa]\n"}},
        SplitCase{"empty_input_is_one_empty_game", "", SgfReader::ALL_GAMES, {""}},
        SplitCase{"text_around_games_is_dropped",
                  "junk (;GM[1];B[aa])\nmore\n(;GM[1];W[bb])x", SgfReader::ALL_GAMES,
                  {"GM[1];B[aa])", "GM[1];W[bb])"}},
        SplitCase{"several_games_on_one_line", "(;A[1])(;B[2])(;C[3])", SgfReader::ALL_GAMES,
                  {"A[1])", "B[2])", "C[3])"}},
        SplitCase{"one_game_over_several_lines", "(;GM[1]\nSZ[9]\n;B[aa]\n)\n",
                  SgfReader::ALL_GAMES, {"GM[1]\nSZ[9]\n;B[aa]\n)"}},
        SplitCase{"blanks_after_opening_are_dropped", "(  \n ;GM[1])", SgfReader::ALL_GAMES,
                  {"GM[1])"}},
        SplitCase{"stop_zero_keeps_first_game", "(;A[1])(;B[2])", 0, {"A[1])"}},
        SplitCase{"stop_one_keeps_two_games", "(;A[1])(;B[2])(;C[3])", 1, {"A[1])", "B[2])"}},
        SplitCase{"variations_stay_inside_game", "(;A[1](;B[aa])(;B[bb]))(;C[1])",
                  SgfReader::ALL_GAMES, {"A[1](;B[aa])(;B[bb]))", "C[1])"}},
        SplitCase{"parentheses_in_value_do_not_count", "(;C[a) (b]B[aa])(;C[2])",
                  SgfReader::ALL_GAMES, {"C[a) (b]B[aa])", "C[2])"}},
        SplitCase{"escaped_bracket_stays_in_value", "(;C[x\\]) still]B[aa])(;C[2])",
                  SgfReader::ALL_GAMES, {"C[x\\]) still]B[aa])", "C[2])"}},
        SplitCase{"unfinished_last_game_is_dropped", "(;A[1])(;B[2]", SgfReader::ALL_GAMES,
                  {"A[1])"}},
        SplitCase{"unfinished_only_game_is_kept", "junk(;A[1];B[aa]", SgfReader::ALL_GAMES,
                  {"A[1];B[aa]"}},
        SplitCase{"stray_close_is_passed_over", ")(;A[1]))(;B[2])", SgfReader::ALL_GAMES,
                  {"A[1])", "B[2])"}}),
    [](const ::testing::TestParamInfo<SplitCase>& split_case) {
        return std::string(split_case.param.name);
    });

// The comment value holds an unmatched "(" after 200000 letters. If the reader forgot between two
// blocks that it was inside a value, that parenthesis would count as a nesting level and the
// second game would be swallowed by the first.
TEST(SplitGames, GameLongerThanOneReadBlock) {
    const std::string comment(200000, 'x');
    const std::string text = "(;GM[1]C[" + comment + "(];B[aa])\n(;GM[1];W[bb])";
    const auto games = split(text);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0], "GM[1]C[" + comment + "(];B[aa])");
    EXPECT_EQ(games[1], "GM[1];W[bb])");
}

TEST(SplitGames, StrayClosingBracketIsLoggedWithItsLine) {
    LogCapture log;
    const auto games = split("(;GM[1]\n;B[aa]]\n;W[bb])");
    EXPECT_EQ(games, std::vector<std::string>{"GM[1]\n;B[aa]]\n;W[bb])"});
    EXPECT_EQ(log.text(), "Tag error on line 1\n");
}

TEST(SplitFile, MissingDirectoryDeviceAndPipeFailClearly) {
    const std::string fifo = temp_path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A name with a NUL byte, whose part before it names a readable game, is no file either.
    const std::string cut = temp_path("cut.sgf");
    std::ofstream(cut) << "(;GM[1]SZ[9];B[ee])";
    for (const std::string& name : {temp_path("missing.sgf"),
                                   std::filesystem::temp_directory_path().string(),
                                   std::string("/dev/zero"), fifo,
                                   cut + std::string(1, '\0') + "x"}) {
        SCOPED_TRACE(name);
        try {
            SgfReader::split_file(name, SgfReader::ALL_GAMES);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Error opening file");
        }
    }
    std::filesystem::remove(fifo);
    std::filesystem::remove(cut);
}

TEST(SplitFile, ReadsRawBytesAndPicksGameByIndex) {
    const std::string name = temp_path("two.sgf");
    {
        // Binary mode keeps the "\r\n" pairs as they are written, and the inner scope closes the
        // file so that its contents are on disk before they are read.
        std::ofstream file(name, std::ios::binary);
        file << "(;GM[1]\r\n;B[aa])\r\n(;GM[1]\r\n;W[bb])\r\n";
    }
    EXPECT_EQ(SgfReader::split_file(name, SgfReader::ALL_GAMES).size(), 2u);
    EXPECT_EQ(SgfReader::game_from_file(name, 0), "GM[1]\r\n;B[aa])");
    EXPECT_EQ(SgfReader::game_from_file(name, 1), "GM[1]\r\n;W[bb])");
    // Two games have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(SgfReader::game_from_file(name, 2), std::runtime_error);
    std::filesystem::remove(name);
}

// A game asked for by its index is refused once its text passes the limit, before the rest of
// the file is read: memory follows the limit, not the file. Text outside the games is not
// kept, and the games after the one asked for are not read.
TEST(SplitFile, AGameLargerThanTheLimitIsRefusedWhileRead) {
    constexpr std::size_t LIMIT = 1 << 18;
    const std::string name = temp_path("large.sgf");
    const std::string huge(4 * LIMIT, 'x');
    struct Case {
        std::string text;
        const char* error;  // "" when the game is read
    };
    for (const Case& c : {Case{"(;GM[1]C[" + huge + "])", "SGF game too large"},
                          Case{"(;GM[1]" + std::string(4 * LIMIT, ';') + ")", "SGF game too large"},
                          Case{huge + "(;GM[1];B[aa])", ""},
                          Case{"(;GM[1];B[aa])(;GM[1]C[" + huge + "])", ""},
                          Case{"(;GM[1];B[aa])" + huge + ")", ""},
                          Case{"(;GM[1]C[" + std::string(LIMIT - 100, 'x') + "])", ""},
                          Case{huge, "No game in file"}}) {
        {
            std::ofstream file(name, std::ios::binary);
            file << c.text;
        }
        AllocationFailure::restart_peak();
        const long before = AllocationFailure::live_bytes();
        std::string error;
        try {
            SgfReader::game_from_file(name, 0, LIMIT);
        } catch (const std::runtime_error& raised) {
            error = raised.what();
        }
        EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
        EXPECT_LT(AllocationFailure::peak_bytes() - before, static_cast<long>(3 * LIMIT))
            << c.text.substr(0, 40);
    }
    std::filesystem::remove(name);
}

// A collection's tools take whatever text they are given, but a game asked for by its index
// must be one: a file without a complete "(;...)" holds none.
TEST(SplitFile, AFileWithoutACompleteGameHoldsNoGameToPick) {
    const std::string name = temp_path("none.sgf");
    for (const char* text : {"", "GM[1];B[aa]", "(;GM[1];B[aa]", "()", ")"}) {
        {
            std::ofstream file(name, std::ios::binary);
            file << text;
        }
        // The splitter returns the raw text as a single entry in these cases, so the number of
        // entries cannot show that no game was found. game_from_file has to tell the difference
        // itself.
        EXPECT_EQ(SgfReader::split_file(name, SgfReader::ALL_GAMES).size(), 1u) << text;
        try {
            SgfReader::game_from_file(name, 0);
            ADD_FAILURE() << "no error for " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "No game in file") << text;
        }
    }
    std::filesystem::remove(name);
}

// The found flag says whether an opening bracket came after optional blanks; once it did, the end
// of input closes the value as a bracket would. A backslash is removed and the next character
// taken literally: [a\]b] gives a]b, while in [a\\]b] the second backslash is the escaped one, so
// the bracket after it closes the value.
TEST(ReadValue, EscapesBlanksAndEndOfInput) {
    struct Case {
        std::string text;
        bool found;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"[pd]", true, "pd"},
        {"  \n [pd]", true, "pd"},
        {"[]", true, ""},
        {"[a\\]b]", true, "a]b"},
        {"[a\\\\]b]", true, "a\\"},
        {"[line one\nline two]", true, "line one\nline two"},
        {"[unfinished", true, "unfinished"},
        {"[ends in escape\\", true, "ends in escape"},
        {"B[aa]", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SgfReader::SgfInput input{c.text, 0};
        std::string value;
        EXPECT_EQ(SgfReader::read_value(input, value), c.found);
        EXPECT_EQ(value, c.value);
    }
}

TEST(ReadIdent, TakesLettersOfEitherCase) {
    SgfReader::SgfInput input{"CoPyright[x]", 0};
    EXPECT_EQ(SgfReader::read_ident(input), "CoPyright");
    // The position must stop on the bracket itself, because read_value expects to find it there.
    EXPECT_EQ(input.text[input.pos], '[');
}

TEST(ParseSequence, ChainOfNodes) {
    SgfNode root;
    SgfReader::parse_sequence("GM[1]SZ[9];B[aa];W[ii])", root);
    // find_property returns null for an absent property, so this is asserted before the pointers
    // are followed.
    ASSERT_NE(root.find_property("GM"), nullptr);
    EXPECT_EQ(*root.find_property("GM"), "1");
    EXPECT_EQ(*root.find_property("SZ"), "9");
    EXPECT_EQ(root.find_property("B"), nullptr);
    ASSERT_EQ(root.child_count(), 1u);
    const SgfNode* first = root.get_child(0);
    EXPECT_EQ(*first->find_property("B"), "aa");
    ASSERT_NE(first->get_child(0), nullptr);
    EXPECT_EQ(*first->get_child(0)->find_property("W"), "ii");
    EXPECT_EQ(first->get_child(0)->get_child(0), nullptr);
    // The root is not counted: two semicolons give a length of 2.
    EXPECT_EQ(root.main_line_length(), 2);
    EXPECT_EQ(root.get_child(1), nullptr);
}

TEST(ParseSequence, ValuesKeepTheirOrderAndEscapes) {
    SgfNode root;
    // AB appears twice with C in between, and its values still form one list in reading order, of
    // which find_property gives the first. The semicolon before the closing parenthesis opens a
    // node although no property follows, which is the one child counted below.
    SgfReader::parse_sequence("AB[aa] [bb]\n[cc]C[a \\] b\\\\]AB[dd]XX YY[1];)", root);
    const auto stones = root.property_values("AB");
    EXPECT_EQ(stones, (std::vector<std::string_view>{"aa", "bb", "cc", "dd"}));
    EXPECT_EQ(*root.find_property("AB"), "aa");
    EXPECT_EQ(*root.find_property("C"), "a ] b\\");
    EXPECT_EQ(root.find_property("XX"), nullptr);  // no value: nothing stored
    EXPECT_EQ(*root.find_property("YY"), "1");
    EXPECT_EQ(root.child_count(), 1u);
}

TEST(ParseSequence, LowerCaseDigitsAndStrayBracketsAreIgnored) {
    SgfNode root;
    SgfReader::parse_sequence("x1]GM[1]; b B[cc])", root);
    EXPECT_EQ(*root.find_property("GM"), "1");
    ASSERT_EQ(root.child_count(), 1u);
    EXPECT_EQ(*root.get_child(0)->find_property("B"), "cc");
}

TEST(ParseSequence, VariationsBecomeFurtherChildren) {
    // Main line a-b, with a variation c-d at the root and e below b.
    SgfNode root;
    // The first child continues the main line, so its length is that of aa, bb, cc: 3. A variation
    // hangs on the node before its parenthesis, which makes ee a sibling of cc and dd a sibling of
    // aa.
    SgfReader::parse_sequence("GM[1](;B[aa];W[bb](;B[cc])(;B[ee]))(;B[dd]) )", root);
    ASSERT_EQ(root.child_count(), 2u);
    const SgfNode* a = root.get_child(0);
    const SgfNode* d = root.get_child(1);
    EXPECT_EQ(*a->find_property("B"), "aa");
    EXPECT_EQ(*d->find_property("B"), "dd");
    const SgfNode* b = a->get_child(0);
    ASSERT_EQ(b->child_count(), 2u);
    EXPECT_EQ(*b->get_child(0)->find_property("B"), "cc");
    EXPECT_EQ(*b->get_child(1)->find_property("B"), "ee");
    EXPECT_EQ(root.main_line_length(), 3);
}

// This overload leaves the position on the closing parenthesis without consuming it, and the W
// move behind it never reaches the tree.
TEST(ParseSequence, StopsAtTheGamesClosingParenthesis) {
    SgfNode root;
    SgfReader::SgfInput input{"GM[1];B[aa]) ;W[bb]", 0};
    SgfReader::parse_sequence(input, root);
    EXPECT_EQ(input.text[input.pos], ')');
    EXPECT_EQ(root.main_line_length(), 1);
}

TEST(ParseSequence, DeepNestingAndLongChainsNeedNoRecursion) {
    // Deep enough to overflow the stack of a parser or destructor that recursed per level, and
    // more nodes than one game's memory cap allows: this test lifts the cap.
    const int depth = 300000;
    const std::size_t no_cap = SIZE_MAX;
    std::string nested;
    for (int i = 0; i < depth; ++i) {
        nested += "(;";
    }
    nested += std::string(depth, ')');
    {
        SgfNode root;
        SgfReader::parse_sequence(nested, root, no_cap);
        EXPECT_EQ(root.main_line_length(), depth);
    }
    std::string chain = "GM[1]";
    for (int i = 0; i < depth; ++i) {
        chain += ";C[]";
    }
    SgfNode root;
    SgfReader::parse_sequence(chain + ")", root, no_cap);
    EXPECT_EQ(root.main_line_length(), depth);
    root = SgfNode();  // destroying the old tree by move assignment must not recurse either
    EXPECT_EQ(root.main_line_length(), 0);
}

TEST(ParseSequence, StopsWhenTheTreeWouldPassItsMemoryCap) {
    // A node is charged its record and the position it will hold; a value its entry and, when
    // it does not fit inside its string, its text.
    const std::size_t node = sizeof(SgfNode) + sizeof(HistoryState);
    const std::size_t cap = 10 * node;
    // Gives the error text, or an empty string when parsing succeeds. Each call starts a new tree,
    // so charges do not add up between calls.
    const auto parse_error = [cap](const std::string& text) -> std::string {
        SgfNode root;
        try {
            SgfReader::parse_sequence(text, root, cap);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    };
    // The root and nine more nodes make exactly ten, which still fits; a tenth semicolon would
    // need room for eleven.
    EXPECT_EQ(parse_error(std::string(9, ';') + ")"), "");
    EXPECT_EQ(parse_error(std::string(10, ';') + ")"), "SGF game too large");
    // An opening parenthesis is charged even when no semicolon follows it, so nesting alone
    // reaches the cap.
    EXPECT_EQ(parse_error(std::string(20, '(') + ")"), "SGF game too large");
    EXPECT_EQ(parse_error("C[" + std::string(cap, 'x') + "])"), "SGF game too large");
    std::string values = "GM[1]";
    // Empty values have no text to charge, which leaves their entries. At 64 bytes or more per
    // entry, these and the one for GM together exceed the cap.
    for (std::size_t i = 0; i < cap / 64; ++i) {
        values += "C[]";
    }
    EXPECT_EQ(parse_error(values + ")"), "SGF game too large");

    // What was parsed up to the cap stays in the tree.
    SgfNode root;
    EXPECT_THROW(SgfReader::parse_sequence("B[aa];W[bb];B[cc]" + std::string(20, ';') + ")",
                                           root, cap),
                 std::runtime_error);
    ASSERT_NE(root.find_property("B"), nullptr);
    EXPECT_EQ(*root.get_child(0)->find_property("W"), "bb");
    // The root and eight nodes are nine records; the three stored values take part of the room the
    // tenth would need.
    EXPECT_EQ(root.main_line_length(), 8);
}
