// The GTP game-record commands: what loadsgf loads, how far it replays and what it refuses;
// where printsgf puts the record.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sgf/SgfReader.h"
#include "sgf/SgfWriter.h"
#include "tests/gtp/GameCommandFixture.h"
#include "tests/tactics/AllocationFailure.h"

namespace {

const std::string OK = "= \n\n";
const std::string CANNOT = "? cannot load file\n\n";

// A folder of its own for each test, since tests may run side by side.
class RecordCommandTest : public GameCommandTest {
protected:
    RecordCommandTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("vantok_records_" + std::to_string(::getpid()) + "_" + test->name());
        std::filesystem::create_directories(folder);
    }
    ~RecordCommandTest() override { std::filesystem::remove_all(folder); }

    std::string write_file(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path folder;
};

// A 19x19 record of that many passes, black first: any board takes them in any number.
std::string record_of_passes(int moves) {
    std::string record = "(;GM[1]SZ[19]KM[7.5]";
    for (int i = 0; i < moves; ++i) {
        record += i % 2 == 0 ? ";B[]" : ";W[]";
    }
    return record + ")";
}

// Setup stones (black C3 and G7, white E5), then B D4, W F6, B pass, W E3.
const char* const RECORD = "(;GM[1]SZ[9]KM[5.5]AB[cg][gc]AW[ee];B[df];W[fd];B[];W[eg])";

}  // namespace

// ---- Loading and replaying ----

TEST_F(RecordCommandTest, LoadsEveryMoveWithoutANumber) {
    const std::string path = write_file("game.sgf", RECORD);
    EXPECT_EQ(answer("loadsgf " + path), OK);
    EXPECT_EQ(game.board_size, 9);
    EXPECT_EQ(game.komi, 5.5f);
    EXPECT_EQ(game.stone_list_text(), "C3 D4 E3 E5 F6 G7");
    EXPECT_EQ(game.movenum, 4);
    EXPECT_EQ(game.to_move, BLACK);
    // The record's moves are the game's: they can be taken back down to the setup.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(answer("undo"), OK) << i;
    }
    EXPECT_EQ(answer("undo"), "? cannot undo\n\n");
    EXPECT_EQ(game.stone_list_text(), "C3 E5 G7");
}

TEST_F(RecordCommandTest, TheNumberNamesTheFirstMoveNotPlayed) {
    const std::string path = write_file("game.sgf", RECORD);
    struct Case {
        const char* number;
        const char* stones;
    };
    for (const Case& c : {Case{" 1", "C3 E5 G7"}, Case{" 2", "C3 D4 E5 G7"},
                          Case{" 3", "C3 D4 E5 F6 G7"}, Case{" 4", "C3 D4 E5 F6 G7"},
                          Case{" 99", "C3 D4 E3 E5 F6 G7"}, Case{" 0", "C3 D4 E3 E5 F6 G7"},
                          Case{" -2147483648", "C3 D4 E3 E5 F6 G7"},
                          Case{" 99999999999", "C3 D4 E3 E5 F6 G7"}}) {
        ASSERT_EQ(answer("loadsgf " + path + c.number), OK) << c.number;
        EXPECT_EQ(game.stone_list_text(), c.stones) << c.number;
    }
}

TEST_F(RecordCommandTest, AMoveNumberIsAWholeNumber) {
    const std::string path = write_file("game.sgf", RECORD);
    ASSERT_EQ(answer("play b d4"), OK);
    const std::uint64_t hash = game.hash;
    for (const char* number : {"1e12", "5x", "3.7", "abc", "many", "0x10", "-", "2,5",
                               "99999999999999999999"}) {
        EXPECT_EQ(answer("loadsgf " + path + " " + number), "? syntax not understood\n\n")
            << number;
        EXPECT_EQ(game.hash, hash) << number;
        EXPECT_EQ(game.board_size, 19) << number;
    }
}

// Every move of the main line, also past move 999.
TEST_F(RecordCommandTest, LoadsALongRecordWholeWithoutANumber) {
    std::string record = "(;GM[1]SZ[19]KM[7.5];B[dp];W[pd]";
    for (int i = 2; i < 1201; ++i) {
        record += i % 2 == 0 ? ";B[]" : ";W[]";
    }
    const std::string path = write_file("long.sgf", record + ";B[qq])");
    ASSERT_EQ(answer("loadsgf " + path), OK);
    EXPECT_EQ(game.movenum, 1202);
    EXPECT_EQ(game.stone_list_text(), "D4 Q16 R3");
    EXPECT_EQ(game.to_move, WHITE);
}

TEST_F(RecordCommandTest, FileNamesKeepTheirCapitals) {
    const std::string path = write_file("Game.SGF", RECORD);
    EXPECT_EQ(answer("loadsgf " + path), OK);
    EXPECT_EQ(game.board_size, 9);
    // A line whose command word is in capitals holds no "loadsgf" and is lowered whole.
    ASSERT_EQ(answer("boardsize 19"), OK);
    EXPECT_EQ(answer("LOADSGF " + path), CANNOT);
    EXPECT_EQ(game.board_size, 19);
}

TEST_F(RecordCommandTest, KeepsTheClockTheControllerSet) {
    ASSERT_EQ(answer("time_settings 300 30 5"), OK);
    game.clock.charge(BLACK, 1000);
    const std::string path = write_file("game.sgf", RECORD);
    ASSERT_EQ(answer("loadsgf " + path), OK);
    EXPECT_EQ(game.clock.main_time, 30000);
    EXPECT_EQ(game.clock.byo_time, 3000);
    EXPECT_EQ(game.clock.byo_stones, 5);
    EXPECT_EQ(game.clock.byo_periods, 0);
    // Started afresh, and its budget counts the moves of the record's board size.
    EXPECT_EQ(game.clock.remaining[BLACK], 30000);
    EXPECT_EQ(game.clock.moves_expected, 9 * 9 / 5);
}

// ---- Refusals keep the earlier game ----

class RefusedLoad : public RecordCommandTest,
                    public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(RefusedLoad, AnswersCannotLoadFileAndKeepsTheGame) {
    ASSERT_EQ(answer("boardsize 13"), OK);
    ASSERT_EQ(answer("play b d4"), OK);
    ASSERT_EQ(answer("time_settings 60 0 0"), OK);
    const std::uint64_t hash = game.hash;
    const std::string path = write_file("record.sgf", GetParam().second);
    EXPECT_EQ(answer("loadsgf " + path), CANNOT) << GetParam().first;
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.board_size, 13);
    EXPECT_EQ(game.movenum, 1);
    EXPECT_EQ(game.clock.main_time, 6000);
    EXPECT_EQ(answer("undo"), OK);
}

INSTANTIATE_TEST_SUITE_P(Records, RefusedLoad, ::testing::Values(
    std::pair{"not a Go game", "(;GM[2]SZ[9];B[aa])"},
    std::pair{"a board too large", "(;GM[1]SZ[26];B[aa])"},
    std::pair{"a rectangular board", "(;GM[1]SZ[19:9];B[aa])"},
    std::pair{"a move off the board", "(;GM[1]SZ[9];B[zz])"},
    std::pair{"a move onto the other colour", "(;GM[1]SZ[9];B[aa];W[aa])"},
    std::pair{"a setup stone onto the other colour", "(;GM[1]SZ[9]AW[aa]AB[aa])"},
    // Files that hold no game.
    std::pair{"an empty file", ""},
    std::pair{"blanks", " \n\n"},
    std::pair{"random bytes", "\x8f\x01Q\xfe;B]]\x7f\xc3\xa9zz\n\x02"},
    std::pair{"a game tree without a node", "()"},
    std::pair{"a node without properties", "(;)"},
    std::pair{"nodes without properties", "(;;;)"},
    std::pair{"an unfinished game", "(;GM[1]SZ[9];B[aa]"},
    std::pair{"a stray closing parenthesis alone", ")"}));

TEST_F(RecordCommandTest, AStrayClosingParenthesisBeforeTheGameIsPassedOver) {
    const std::string path = write_file("stray.sgf", std::string(")\n") + RECORD);
    EXPECT_EQ(answer("loadsgf " + path), OK);
    EXPECT_EQ(game.board_size, 9);
    EXPECT_EQ(game.stone_list_text(), "C3 D4 E3 E5 F6 G7");
}

TEST_F(RecordCommandTest, KeepsEveryMoveWithTheColourTheFileGives) {
    struct Case {
        const char* record;
        const char* black;  // the stones of each colour after loading, and who is to move
        const char* white;
        int to_move;
        int moves;
    };
    for (const Case& c : {
             // White moves first.
             Case{"(;SZ[9];W[aa];B[bb];W[cc])", "B8", "A9 C7", BLACK, 3},
             // Two black moves in a row.
             Case{"(;SZ[9];B[aa];B[bb];W[cc])", "A9 B8", "C7", BLACK, 3},
             // A white pass while black is to move.
             Case{"(;SZ[9];W[];B[bb];W[tt];W[cc])", "B8", "C7", BLACK, 4},
             // Black handicap stones, then black moves again.
             Case{"(;SZ[9]HA[2]AB[cc][gg];B[ee];W[dd])", "C7 E5 G3", "D6", BLACK, 2}}) {
        const std::string path = write_file("colours.sgf", c.record);
        ASSERT_EQ(answer("loadsgf " + path), OK) << c.record;
        std::string black;
        std::string white;
        for (int x = 0; x < 9; ++x) {
            for (int y = 0; y < 9; ++y) {
                const int vertex = game.vertex_at(x, y);
                const int color = game.get_color(vertex);
                if (color == BLACK || color == WHITE) {
                    std::string& list = color == BLACK ? black : white;
                    if (!list.empty()) {
                        list += ' ';
                    }
                    list += game.vertex_to_text(vertex);
                }
            }
        }
        EXPECT_EQ(black, c.black) << c.record;
        EXPECT_EQ(white, c.white) << c.record;
        EXPECT_EQ(game.to_move, c.to_move) << c.record;
        EXPECT_EQ(game.movenum, c.moves) << c.record;
        EXPECT_EQ(game.hash, game.compute_hash(game.passes)) << c.record;
    }
}

// Every way of putting stones on the board comes back from the record printsgf writes:
// the handicap as the start position, passes and moves with their colours.
TEST_F(RecordCommandTest, APrintedGameLoadsBackAsItWas) {
    ASSERT_EQ(answer("boardsize 9"), OK);
    ASSERT_EQ(answer("set_free_handicap e5 c3 g7"), "= C3 E5 G7\n\n");
    for (const char* line : {"play w d6", "play w pass", "play b f4", "play b c7"}) {
        ASSERT_EQ(answer(line), OK) << line;
    }
    // The area count without dead stones taken off: the same playouts could differ.
    const float score = game.final_score(nullptr, false);
    const std::string stones = game.stone_list_text();
    const std::uint64_t hash = game.hash;
    const std::string record = answer("printsgf");
    EXPECT_NE(record.find("HA[3]"), std::string::npos) << record;
    EXPECT_NE(record.find("AB[cg][ee][gc]\n;W[dd];W[tt];B[ff];B[cc])"), std::string::npos)
        << record;
    const std::string path = (folder / "round.sgf").string();
    ASSERT_EQ(answer("printsgf " + path), OK);
    ASSERT_EQ(answer("clear_board"), OK);
    ASSERT_EQ(answer("loadsgf " + path), OK);
    EXPECT_EQ(game.stone_list_text(), stones);
    EXPECT_EQ(game.handicap, 3);
    EXPECT_EQ(game.movenum, 4);
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.final_score(nullptr, false), score);
}

// Setup in the nodes before the first move is part of the start position: loaded, counted
// before move 1 and written back by printsgf.
TEST_F(RecordCommandTest, SetupBeforeTheFirstMoveJoinsTheStartPosition) {
    struct Case {
        const char* record;
        const char* start;  // the stones with no move played
        const char* end;    // the stones with every move played
        int moves;
    };
    for (const Case& c : {
             Case{"(;GM[1]SZ[9];AB[cg][gc]AW[ee];B[df];W[fd])", "C3 E5 G7", "C3 D4 E5 F6 G7", 2},
             Case{"(;GM[1]SZ[9]AB[cg];AB[gc];AW[ee];B[df])", "C3 E5 G7", "C3 D4 E5 G7", 1},
             Case{"(;GM[1]SZ[9]AB[cg][gc][ee];AE[ee];W[df])", "C3 G7", "C3 D4 G7", 1},
             Case{"(;GM[1]SZ[9];C[a comment];AB[aa:bb];W[ee])", "A8 A9 B8 B9", "A8 A9 B8 B9 E5",
                  1},
             Case{"(;GM[1]SZ[9];AW[ee]PL[W];W[df])", "E5", "D4 E5", 1}}) {
        const std::string path = write_file("setup.sgf", c.record);
        ASSERT_EQ(answer("loadsgf " + path + " 1"), OK) << c.record;
        EXPECT_EQ(game.stone_list_text(), c.start) << c.record;
        EXPECT_EQ(game.movenum, 0) << c.record;
        const std::uint64_t start_hash = game.hash;
        const int to_move = game.to_move;
        ASSERT_EQ(answer("loadsgf " + path + " 2"), OK) << c.record;
        EXPECT_EQ(game.movenum, 1) << c.record;
        ASSERT_EQ(answer("loadsgf " + path), OK) << c.record;
        EXPECT_EQ(game.stone_list_text(), c.end) << c.record;
        EXPECT_EQ(game.movenum, c.moves) << c.record;
        const std::string written = (folder / "written.sgf").string();
        ASSERT_EQ(answer("printsgf " + written), OK);
        ASSERT_EQ(answer("clear_board"), OK);
        ASSERT_EQ(answer("loadsgf " + written + " 1"), OK) << c.record;
        EXPECT_EQ(game.stone_list_text(), c.start) << c.record;
        EXPECT_EQ(game.hash, start_hash) << c.record;
        EXPECT_EQ(game.to_move, to_move) << c.record;
    }
}

// The game's history holds moves only: setup that comes after a move (or with one) cannot be
// part of it, and a position without it would not be the file's.
TEST_F(RecordCommandTest, SetupAfterAMoveIsRefused) {
    for (const char* record : {"(;GM[1]SZ[9];B[ee];AB[cc];W[gg])",
                               "(;GM[1]SZ[9];B[ee];W[cc];AE[ee];B[gg])",
                               "(;GM[1]SZ[9];B[ee]AW[cc])", "(;GM[1]SZ[9];AB[cc]W[ee])",
                               "(;GM[1]SZ[9];B[ee];W[cc]AB[aa:bb])"}) {
        ASSERT_EQ(answer("clear_board"), OK);
        ASSERT_EQ(answer("play b d4"), OK);
        const std::uint64_t hash = game.hash;
        const std::string path = write_file("setup.sgf", record);
        EXPECT_EQ(answer("loadsgf " + path), CANNOT) << record;
        EXPECT_EQ(game.hash, hash) << record;
        EXPECT_EQ(game.board_size, 19) << record;
    }
    // The moves before the setup are the file's own position.
    const std::string path = write_file("setup.sgf", "(;GM[1]SZ[9];B[ee];W[cc];AB[aa];W[gg])");
    ASSERT_EQ(answer("loadsgf " + path + " 3"), OK);
    EXPECT_EQ(game.stone_list_text(), "C7 E5");
    EXPECT_EQ(answer("loadsgf " + path + " 4"), CANNOT);
}

// The handicap count is read from HA and scored as extra komi, so a written record holds the
// game's count, whatever stones its start position has.
TEST_F(RecordCommandTest, AHandicapRoundTripKeepsTheCountAndTheScore) {
    for (const char* text : {"(;GM[1]SZ[9]AB[cc][gg];W[ee])", "(;GM[1]SZ[9]HA[9]AB[cc][gg])",
                             "(;GM[1]SZ[9]HA[3]AB[cc][gg][ee];W[dd])", "(;GM[1]SZ[9]HA[2])",
                             "(;GM[1]SZ[9]HA[0]AB[cc])"}) {
        ASSERT_EQ(answer("loadsgf " + write_file("handicap.sgf", text)), OK) << text;
        const int handicap = game.handicap;
        const float score = game.final_score(nullptr, false);
        const std::string stones = game.stone_list_text();
        const std::string path = (folder / "written.sgf").string();
        ASSERT_EQ(answer("printsgf " + path), OK) << text;
        ASSERT_EQ(answer("clear_board"), OK);
        ASSERT_EQ(answer("loadsgf " + path), OK) << text;
        EXPECT_EQ(game.handicap, handicap) << text;
        EXPECT_EQ(game.final_score(nullptr, false), score) << text;
        EXPECT_EQ(game.stone_list_text(), stones) << text;
    }
}

// A record of n moves costs memory in proportion to n, a few hundred bytes a move, not a
// whole position and its hash histories for every move (quadratic in n) in the tree and again
// in the game.
TEST_F(RecordCommandTest, ALongRecordLoadsInMemoryInProportionToItsLength) {
    constexpr long MOST_BYTES_A_MOVE = 2048;
    for (const int moves : {2000, 8000}) {
        const std::string path = write_file("long.sgf", record_of_passes(moves));
        ASSERT_EQ(answer("clear_board"), OK);
        AllocationFailure::restart_peak();
        const long before = AllocationFailure::live_bytes();
        ASSERT_EQ(answer("loadsgf " + path + " " + std::to_string(moves + 1)), OK) << moves;
        const long spent = AllocationFailure::peak_bytes() - before;
        EXPECT_LT(spent, MOST_BYTES_A_MOVE * moves) << moves << " moves took " << spent;
        EXPECT_EQ(game.movenum, moves);
        EXPECT_EQ(game.passes, 4);
        // Every position of the game is still there to go back to.
        for (int i = 0; i < moves; ++i) {
            ASSERT_TRUE(game.step_back()) << i;
        }
        EXPECT_FALSE(game.step_back());
        EXPECT_EQ(game.passes, 0);
        EXPECT_TRUE(game.step_forward());
        EXPECT_EQ(game.passes, 1);
    }
}

// Loading is linear in the record's length: no step copies what came before for every move
// (the positions and their hash histories), which made four times the moves cost sixteen
// times the work. The work is counted as the bytes allocated, most of which is filled.
TEST_F(RecordCommandTest, ALongRecordLoadsWithWorkInProportionToItsLength) {
    std::vector<long> allocated;
    for (const int moves : {4000, 16000}) {
        const std::string path = write_file("long.sgf", record_of_passes(moves));
        ASSERT_EQ(answer("clear_board"), OK);
        const long before = AllocationFailure::total_bytes();
        ASSERT_EQ(answer("loadsgf " + path), OK) << moves;
        allocated.push_back(AllocationFailure::total_bytes() - before);
        EXPECT_EQ(game.movenum, moves);
    }
    EXPECT_LT(allocated[1], 6 * allocated[0])
        << allocated[0] << " bytes for 4000 moves, " << allocated[1] << " for 16000";
}

// A file whose game is larger than any real record is refused before it is read whole.
TEST_F(RecordCommandTest, AGameTextPastTheLimitIsRefused) {
    ASSERT_EQ(answer("play b d4"), OK);
    const std::uint64_t hash = game.hash;
    const std::string comment(SgfReader::MAX_GAME_TEXT_BYTES, 'x');
    const std::string path = write_file("comment.sgf", "(;GM[1]SZ[9];B[aa]C[" + comment + "])");
    AllocationFailure::restart_peak();
    const long before = AllocationFailure::live_bytes();
    EXPECT_EQ(answer("loadsgf " + path), CANNOT);
    // The text read up to the limit, once (it was read whole, then held twice while parsed).
    EXPECT_LT(AllocationFailure::peak_bytes() - before,
              static_cast<long>(5 * SgfReader::MAX_GAME_TEXT_BYTES / 2));
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.movenum, 1);
}

TEST_F(RecordCommandTest, RefusesWhatIsNoRegularFile) {
    ASSERT_EQ(answer("play b d4"), OK);
    const std::uint64_t hash = game.hash;
    const std::string fifo = (folder / "pipe.sgf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pipe without a writer would block the engine forever, a device might never end.
    for (const std::string& path : {(folder / "missing.sgf").string(), folder.string(), fifo,
                                    std::string("/dev/null"), std::string("/dev/zero")}) {
        EXPECT_EQ(answer("loadsgf " + path), CANNOT) << path;
        EXPECT_EQ(answer("loadsgf " + path + " 1"), CANNOT) << path;
    }
    EXPECT_EQ(game.hash, hash);
}

TEST_F(RecordCommandTest, WantsAFileName) {
    EXPECT_EQ(answer("loadsgf"), "? Missing filename.\n\n");
    EXPECT_EQ(answer("loadsgf "), "? Missing filename.\n\n");
    EXPECT_EQ(answer("6 loadsgf"), "?6 Missing filename.\n\n");
}

// ---- printsgf ----

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The record without its first line, which holds the day of writing.
std::string after_header(const std::string& record) {
    return record.substr(record.find('\n'));
}

}  // namespace

TEST_F(RecordCommandTest, PrintsTheRecordAsTheAnswer) {
    ASSERT_EQ(answer("boardsize 9"), OK);
    ASSERT_EQ(answer("play b e5"), OK);
    ASSERT_EQ(answer("play w pass"), OK);
    const std::string record = SgfWriter::game_to_text(game, BLACK);
    EXPECT_TRUE(record.ends_with("]\n\n;B[ee];W[tt])\n")) << record;
    // An empty line ends an answer: the record's lines without the empty one after the
    // header, then the empty line that closes every answer.
    const std::string header = record.substr(0, record.find('\n'));
    EXPECT_EQ(answer("printsgf"), "= " + header + "\n;B[ee];W[tt])\n\n");
    EXPECT_EQ(answer("4 printsgf"), "=4 " + header + "\n;B[ee];W[tt])\n\n");
}

// The lines of a text that are not empty.
std::vector<std::string> full_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST_F(RecordCommandTest, PrintedRecordHoldsNoEmptyLine) {
    // An empty game, ten moves (a full line: the closing bracket then stands on a line of its
    // own) and handicap stones on the second line.
    std::vector<std::string> setups = {"boardsize 9", "play b e5", "play w c7", "play b g3",
                                       "play w d4", "play b f6", "play w b2", "play b h8",
                                       "play w a1", "play b j9", "play w e3"};
    for (const std::size_t lines : {std::size_t{1}, setups.size()}) {
        GameState fresh;
        game = fresh;
        game.new_game(19, 7.5f);
        for (std::size_t i = 0; i < lines; ++i) {
            ASSERT_EQ(answer(setups[i]), OK) << setups[i];
        }
        const std::string printed = answer("printsgf");
        ASSERT_TRUE(printed.starts_with("= (;GM[1]")) << printed;
        ASSERT_TRUE(printed.ends_with(")\n\n")) << printed;
        EXPECT_EQ(printed.find("\n\n"), printed.size() - 2) << printed;
        EXPECT_EQ(full_lines(printed.substr(2)),
                  full_lines(SgfWriter::game_to_text(game, BLACK)));
    }
    ASSERT_EQ(answer("clear_board"), OK);
    ASSERT_EQ(answer("fixed_handicap 2"), "= C3 G7\n\n");
    const std::string printed = answer("printsgf");
    EXPECT_NE(printed.find("]\nAB[cg][gc]\n)\n\n"), std::string::npos) << printed;
}

TEST_F(RecordCommandTest, WritesTheRecordIntoTheNamedFile) {
    ASSERT_EQ(answer("boardsize 9"), OK);
    ASSERT_EQ(answer("play b e5"), OK);
    const std::string path = (folder / "Game.SGF").string();
    EXPECT_EQ(answer("printsgf " + path), OK);
    EXPECT_EQ(answer("7 printsgf " + path), "=7 \n\n");
    const std::string record = file_text(path);
    EXPECT_EQ(after_header(record), after_header(SgfWriter::game_to_text(game, BLACK)));
    // An existing file is replaced whole; words after the name are not read.
    ASSERT_EQ(answer("clear_board"), OK);
    EXPECT_EQ(answer("printsgf " + path + " more"), OK);
    EXPECT_EQ(after_header(file_text(path)), "\n\n)\n");
    EXPECT_EQ(game.movenum, 0);
    // What was written first loads back.
    EXPECT_EQ(answer("loadsgf " + write_file("first.sgf", record)), OK);
    EXPECT_EQ(game.stone_list_text(), "E5");
    EXPECT_EQ(game.to_move, WHITE);
}

TEST_F(RecordCommandTest, AFileThatCannotBeWrittenIsAFailureAnswer) {
    ASSERT_EQ(answer("play b d4"), OK);
    const std::uint64_t hash = game.hash;
    const std::string fifo = (folder / "pipe.sgf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pipe without a reader would block the engine, a device must not be replaced.
    for (const std::string& path : {(folder / "missing" / "game.sgf").string(), folder.string(),
                                    fifo, std::string("/dev/null")}) {
        EXPECT_EQ(answer("printsgf " + path), "? cannot write file\n\n") << path;
        EXPECT_EQ(answer("2 printsgf " + path), "?2 cannot write file\n\n") << path;
    }
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.movenum, 1);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST_F(RecordCommandTest, AFileNameOfTheLongestLengthIsWritten) {
    ASSERT_EQ(answer("play b d4"), OK);
    const auto longest = static_cast<std::size_t>(::pathconf(folder.c_str(), _PC_NAME_MAX));
    for (const std::size_t length : {longest - 1, longest}) {
        const std::string path = (folder / (std::string(length - 4, 'n') + ".sgf")).string();
        EXPECT_EQ(answer("printsgf " + path), OK) << length;
        EXPECT_EQ(after_header(file_text(path)), after_header(SgfWriter::game_to_text(game, BLACK)));
    }
}
