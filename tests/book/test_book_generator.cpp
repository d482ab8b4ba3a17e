// The opening-library generator: which positions of which games it counts, what it keeps, the
// header it writes and how it reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/HistoryState.h"
#include "book/BookGenerator.h"
#include "sgf/SgfReader.h"
#include "tests/board/BoardFixtures.h"
#include "tests/book/BookHeaderRows.h"

namespace {

// The library key of the 19x19 position after these moves (GTP points), played in turn from
// the empty board with black to move.
uint64_t key_after(const std::vector<std::string>& moves) {
    HistoryState state;
    state.new_game(19, 7.5f);
    for (const std::string& move : moves) {
        state.play_move(point(state, move));
    }
    return state.book_key();
}

// The game texts of records written one after the other, as the splitter gives them.
std::vector<std::string> texts_of(const std::vector<std::string>& records) {
    std::string collection;
    for (const std::string& record : records) {
        collection += record + "\n";
    }
    std::istringstream input(collection);
    return SgfReader::split_games(input, SgfReader::ALL_GAMES);
}

// The header the generator makes of these records, without its log.
std::string header_of(const std::vector<std::string>& records, int min_count) {
    const std::vector<std::string> games = texts_of(records);
    std::string header;
    captured_log([&] { header = book_header_from_games(games, min_count); });
    return header;
}

// The rows the generator keeps from these records.
BookRows rows_of(const std::vector<std::string>& records, int min_count) {
    const std::string header = header_of(records, min_count);
    const auto rows = parse_book_header(header);
    EXPECT_TRUE(rows.has_value()) << header;
    return rows.value_or(BookRows{});
}

std::vector<std::string> copies(int count, const std::string& game) {
    return std::vector<std::string>(static_cast<std::size_t>(count), game);
}

// SGF points of the moves used below: pd Q16, qd R16, dd D16, dp D4, pp Q4, qp R4, oq P3.
const std::string FOUR_FOUR = "(;GM[1]SZ[19];B[pd];W[dd])";
const std::string THREE_FOUR = "(;GM[1]SZ[19];B[qd];W[dd])";

TEST(BookGenerator, KeepsAPositionMetExactlyTheMinimumAndNotOneBelow) {
    // Root 5 times, after the 4-4 move 3 times, after the 3-4 move twice; the position after
    // the last move of a game is never counted.
    std::vector<std::string> games = copies(3, FOUR_FOUR);
    games.push_back(THREE_FOUR);
    games.push_back(THREE_FOUR);
    BookRows expected = {{key_after({}), 5}, {key_after({"Q16"}), 3}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows_of(games, 3), expected);

    expected.push_back({key_after({"R16"}), 2});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows_of(games, 2), expected);
}

TEST(BookGenerator, MirrorAndRotationImagesCountTowardOneKey) {
    // The four 4-4 points, each answered in another corner.
    const std::vector<std::string> games = {
        "(;GM[1]SZ[19];B[pd];W[dp])", "(;GM[1]SZ[19];B[dp];W[pd])",
        "(;GM[1]SZ[19];B[dd];W[pp])", "(;GM[1]SZ[19];B[pp];W[dd])"};
    const uint64_t key = key_after({"Q16"});
    EXPECT_EQ(key, key_after({"D4"}));
    EXPECT_EQ(key, key_after({"D16"}));
    EXPECT_EQ(key, key_after({"Q4"}));
    BookRows expected = {{key_after({}), 4}, {key, 4}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows_of(games, 4), expected);
}

TEST(BookGenerator, AHandicapGameCountsItsStartWithTheSetupStonesAndWhiteToMove) {
    // Two handicap stones, white plays R4, black answers P3 as the last move.
    const Diagram setup = {
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . X . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . X . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . . . . .",
    };
    HistoryState start = position_from_diagram<HistoryState>(setup, WHITE);
    HistoryState after_white = start;
    after_white.play_move(point(after_white, "R4"));
    BookRows expected = {{start.book_key(), 1}, {after_white.book_key(), 1}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows_of({"(;GM[1]SZ[19]HA[2]AB[dp][pd]PL[W];W[qp];B[oq])"}, 1), expected);
    // The same stones with black to move are another position.
    EXPECT_NE(start.book_key(), position_from_diagram<HistoryState>(setup, BLACK).book_key());
}

TEST(BookGenerator, AnUnreadableMoveEndsOnlyThatGamesWalk) {
    // The third move's point is off the board: the positions before the first two moves count,
    // and the next game is read as usual.
    const std::vector<std::string> games = {"(;GM[1]SZ[19];B[pd];W[dd];B[zz];W[pp])",
                                            "(;GM[1]SZ[19];B[pd];W[dd];B[pp];W[dp])"};
    BookRows expected = {{key_after({}), 2},
                         {key_after({"Q16"}), 2},
                         {key_after({"Q16", "D16"}), 1},
                         {key_after({"Q16", "D16", "Q4"}), 1}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows_of(games, 1), expected);
}

TEST(BookGenerator, WalksAtMostFortyPositionsOfAMainLineAndStopsAtAMoveOutOfTurn) {
    // A line of distinct moves down the columns, black and white in turn.
    const auto line_of = [](int moves) {
        std::string game = "(;GM[1]SZ[19]";
        for (int i = 0; i < moves; i++) {
            game += std::string(i % 2 == 0 ? ";B[" : ";W[") + static_cast<char>('a' + i / 19) +
                    static_cast<char>('a' + i % 19) + "]";
        }
        return game + ")";
    };
    struct Case {
        std::string game;
        std::size_t positions;
    };
    for (const Case& c : {Case{line_of(1), 1}, Case{line_of(10), 10}, Case{line_of(40), 40},
                          Case{line_of(41), 40}, Case{line_of(60), 40},
                          // Two black moves: the walk ends before the second.
                          Case{"(;GM[1]SZ[19];B[pd];B[dd];W[pp])", 1},
                          // A pass is a move like any other.
                          Case{"(;GM[1]SZ[19];B[];W[dd];B[pp])", 3}}) {
        SCOPED_TRACE(c.game.substr(0, 40));
        const BookRows rows = rows_of({c.game}, 1);
        EXPECT_EQ(rows.size(), c.positions);
        for (const auto& row : rows) {
            EXPECT_EQ(row.second, 1);
        }
    }
}

TEST(BookGenerator, OtherBoardSizesGiveAHeaderWithoutPositions) {
    const std::vector<std::string> games = texts_of(copies(5, "(;GM[1]SZ[9];B[ee];W[cc];B[gg])"));
    std::string header;
    const std::string log = captured_log([&] { header = book_header_from_games(games, 1); });
    EXPECT_EQ(header, "static std::unordered_map<uint64, int> book_data{\n};\n");
    EXPECT_EQ(log, "Total games in file: 5\n0 total positions\n0 filtered positions\n");
}

TEST(BookGenerator, LogsTheGamesAProgressLineEveryHundredGamesAndTheTotals) {
    // Each game counts only its start position.
    const std::vector<std::string> games = texts_of(copies(250, "(;GM[1]SZ[19];B[pd])"));
    std::string header;
    const std::string log = captured_log([&] { header = book_header_from_games(games); });
    EXPECT_EQ(log,
              "Total games in file: 250\n"
              "Game 100, 1 total positions\n"
              "Game 200, 1 total positions\n"
              "1 total positions\n"
              "1 filtered positions\n");
    EXPECT_EQ(parse_book_header(header), (BookRows{{key_after({}), 250}}));
}

TEST(BookGenerator, ACollectionWithoutAUsableGameGivesNoHeader) {
    // Nothing at all, text without a game, games that are not Go, whose first move cannot be
    // read, without moves, or whose first move is not of the colour to move.
    for (const std::vector<std::string>& records :
         {std::vector<std::string>{}, std::vector<std::string>{"just some text; no game here"},
          std::vector<std::string>{"(;GM[2]SZ[19];B[pd];W[dd])", "(;GM[1]SZ[19];B[zz];W[dd])",
                                   "(;GM[1]SZ[19])", "(;GM[1]SZ[19];W[pd];B[dd])"}}) {
        EXPECT_EQ(header_of(records, 1), "") << records.size();
    }
}

TEST(BookHeaderText, WritesWholeKeysInUpperCaseHexOfAtLeastEightDigits) {
    struct Case {
        BookRows rows;
        std::string text;
    };
    const std::string first = "static std::unordered_map<uint64, int> book_data{\n";
    for (const Case& c : {
             Case{{}, first + "};\n"},
             Case{{{0xD041ECBEull, 269}}, first + "{0xD041ECBE, 269}};\n"},
             Case{{{0x1Full, 200}}, first + "{0x0000001F, 200}};\n"},
             Case{{{0x025D35B40B3FE48Full, 687770}, {0xD3D4AF73792A4C5Cull, 1862776}},
                  first + "{0x25D35B40B3FE48F, 687770},\n{0xD3D4AF73792A4C5C, 1862776}};\n"},
         }) {
        EXPECT_EQ(book_header_text(c.rows), c.text);
        EXPECT_EQ(parse_book_header(c.text), c.rows);
    }
}

// Runs of the whole command on files, each test in a folder of its own.
class BookgenFileTest : public ::testing::Test {
protected:
    BookgenFileTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("vantok_bookgen_" + std::to_string(::getpid()) + "_" + test->name());
        std::filesystem::create_directories(folder);
    }
    ~BookgenFileTest() override { std::filesystem::remove_all(folder); }

    std::string write_file(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
};

TEST_F(BookgenFileTest, WritesTheHeaderOfACollection) {
    const std::string games = write_file("games.sgf", FOUR_FOUR + "\n" + FOUR_FOUR + "\n" + THREE_FOUR + "\n");
    const std::string header = (folder / "BookData.h").string();
    bool written = false;
    const std::string log = captured_log([&] { written = bookgen(games, header, 2); });
    EXPECT_TRUE(written);
    EXPECT_EQ(log, "Total games in file: 3\n3 total positions\n2 filtered positions\n");
    BookRows expected = {{key_after({}), 3}, {key_after({"Q16"}), 2}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents(header), book_header_text(expected));
}

TEST_F(BookgenFileTest, BadInputLeavesTheOldHeaderAsItWas) {
    const std::string header = write_file("BookData.h", "old header\n");
    // A collection that cannot be opened.
    EXPECT_THROW(bookgen((folder / "missing.sgf").string(), header, 1), std::runtime_error);
    EXPECT_THROW(bookgen(folder.string(), header, 1), std::runtime_error);
    // A file that is no game record.
    const std::string text = write_file("notes.txt", "these are notes, not games\n");
    bool written = true;
    std::string log = captured_log([&] { written = bookgen(text, header, 1); });
    EXPECT_FALSE(written);
    EXPECT_NE(log.find("No usable game in " + text + ": " + header + " not written\n"), std::string::npos) << log;
    EXPECT_EQ(contents(header), "old header\n");

    // A header that cannot be written is reported.
    const std::string games = write_file("games.sgf", FOUR_FOUR);
    const std::string unwritable = (folder / "no such folder" / "BookData.h").string();
    log = captured_log([&] { written = bookgen(games, unwritable, 1); });
    EXPECT_FALSE(written);
    EXPECT_NE(log.find("Cannot write " + unwritable), std::string::npos) << log;
}

}  // namespace
