// The analysis commands without a search tree: what they answer on small positions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/GameState.h"
#include "gtp/GtpCommands.h"
#include "playout/OwnershipStats.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

// Builds small positions from diagrams, hands them straight to the GTP handlers and compares the
// text written to standard output, character for character. Each game starts from
// game_from_diagram, which lays the stones and then computes both hashes from the finished board.
// The handler's text comes back through answer, where the default id of -1 gives an answer without
// a number. The fixture clears the shared ownership statistics around each test, so what a handler
// reports depends on the diagram and not on an earlier test.
GameState game_from_diagram(const Diagram& diagram, float komi) {
    GameState game;
    game.new_game(diagram_size(diagram), komi);
    place_diagram(game, diagram);
    game.hash = game.compute_hash();
    game.ko_hash = game.compute_ko_hash();
    return game;
}

// What a handler writes to standard output.
std::string answer(GtpHandler handler, GameState& game, const std::string& command, int id = -1) {
    testing::internal::CaptureStdout();
    handler(game, id, command);
    return testing::internal::GetCapturedStdout();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line feed, and a feed at the very end adds no empty entry, so nine printed
    // rows give exactly nine strings.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The tests below rely on this 9x9 layout: a black wall on the E column, a white wall on F, and
// the dead stone at B8 on black's side.
const Diagram& SETTLED = SETTLED_WITH_DEAD_STONE;

// Parentheses matter here: they ask for nine copies of a row of nine dots.
const Diagram EMPTY_9(9, std::string(9, '.'));

// OwnershipStats is one instance for the whole process. It is reset before a test because the
// influence map expects no playouts in it, and again afterwards so that nothing leaks into other
// suites.
class EngineCommands : public testing::Test {
protected:
    void SetUp() override {
        ensure_playout_settings();
        OwnershipStats::get_instance().reset();
    }
    void TearDown() override { OwnershipStats::get_instance().reset(); }
};

}  // namespace

TEST_F(EngineCommands, McScoreCountsStonesAndEyesWithKomi) {
    GameState empty = game_from_diagram(EMPTY_9, 7.5f);
    EXPECT_EQ(answer(gtp_mc_score, empty, "mc_score"), "= W+7.5\n\n");
    GameState even = game_from_diagram(EMPTY_9, 0.0f);
    // An even score is a bare 0 without a colour, and a given id stands directly after the equals
    // sign.
    EXPECT_EQ(answer(gtp_mc_score, even, "mc_score", 4), "=4 0\n\n");
    GameState ahead = game_from_diagram({
        "X . X",
        ". X .",
        ". . .",
    }, 0.5f);
    // Three stones and the eye at B3, less komi.
    EXPECT_EQ(answer(gtp_mc_score, ahead, "mc_score"), "= B+3.5\n\n");
}

// Black holds columns A to E, 45 points with the dead stone's point included, and white holds F to
// J, 36 points. The margin of 9 less 7.5 komi gives B+1.5.
TEST_F(EngineCommands, FinalScoreTakesTheDeadStoneOff) {
    GameState game = game_from_diagram(SETTLED, 7.5f);
    EXPECT_EQ(answer(gtp_final_score, game, "final_score"), "= B+1.5\n\n");
    GameState empty = game_from_diagram(EMPTY_9, 0.0f);
    EXPECT_EQ(answer(gtp_final_score, empty, "final_score", 2), "=2 0\n\n");
}

TEST_F(EngineCommands, FinalStatusListNamesEachStringOnce) {
    GameState game = game_from_diagram(SETTLED, 7.5f);
    EXPECT_EQ(answer(gtp_final_status_list, game, "final_status_list dead"), "= B8\n\n");

    const std::string alive = answer(gtp_final_status_list, game, "final_status_list alive");
    ASSERT_EQ(alive.substr(0, 2), "= ");
    ASSERT_EQ(alive.substr(alive.size() - 2), "\n\n");
    // Four characters go: the sign and blank in front, and the two line feeds that end the answer.
    const std::vector<std::string> strings = lines_of(alive.substr(2, alive.size() - 4));
    ASSERT_EQ(strings.size(), 2u) << alive;
    // One line per wall, in byte order: the black wall on the E column, then the white one on F.
    EXPECT_EQ(strings[0][0], 'E');
    EXPECT_EQ(strings[1][0], 'F');
    for (const std::string& wall : strings) {
        std::istringstream stones(wall);
        int count = 0;
        for (std::string stone; stones >> stone; count++) {
            EXPECT_EQ(stone[0], wall[0]) << wall;
        }
        EXPECT_EQ(count, 9) << wall;
    }

    // Any other status, seki included, lists nothing.
    EXPECT_EQ(answer(gtp_final_status_list, game, "final_status_list seki", 7), "=7 \n\n");
    // With no stones there is nothing to name, yet the blank after the sign and both line feeds
    // stay.
    GameState empty = game_from_diagram(EMPTY_9, 7.5f);
    EXPECT_EQ(answer(gtp_final_status_list, empty, "final_status_list dead"), "= \n\n");
}

TEST_F(EngineCommands, McWinrateIsTheSideToMovesChance) {
    // Black owns every point and nobody can move: black always wins.
    GameState game = game_from_diagram({
        "X X X X X",
        "X . X . X",
        "X X X X X",
        "X . X . X",
        "X X X X X",
    }, 0.5f);
    EXPECT_EQ(answer(gtp_mc_winrate, game, "mc_winrate"), "= 1.000000\n\n");
    // The stones and komi are unchanged, so the drop from 1 to 0 comes from the side to move
    // alone.
    game.set_to_move(WHITE);
    EXPECT_EQ(answer(gtp_mc_winrate, game, "mc_winrate", 1), "=1 0.000000\n\n");
}

TEST_F(EngineCommands, InfluencePrintsTheMapAfterTheAnswer) {
    GameState game = game_from_diagram(SETTLED, 7.5f);
    // The map goes to standard error, which leaves the answer on standard output empty. Both
    // streams are therefore captured separately.
    testing::internal::CaptureStderr();
    const std::string text = answer(gtp_influence, game, "influence");
    const std::string map = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "= \n\n");
    const std::vector<std::string> rows = lines_of(map);
    ASSERT_EQ(rows.size(), 9u) << map;
    // Without playouts every stone counts: each row has the black wall and the white wall.
    for (const std::string& row : rows) {
        // A point takes two characters, so nine points make 18. The E column is the fifth and
        // starts at offset 8, with F right behind it at offset 10.
        EXPECT_EQ(row.size(), 18u);
        EXPECT_EQ(row.substr(8, 4), "X O ") << row;
    }
}
