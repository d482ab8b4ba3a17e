#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/GameState.h"
#include "sgf/SgfNode.h"
#include "sgf/SgfReader.h"
#include "sgf/SgfWriter.h"
#include "tests/sgf/SgfTestHelpers.h"

namespace {

GameState new_game(int size, float komi) {
    GameState game;
    game.new_game(size, komi);
    return game;
}

// Plays moves given as "b c3", "w pass", ... on the game.
void play(GameState& game, const std::vector<std::string>& moves) {
    // The colour is the first character and the vertex starts at index 2, so "b q16" splits into
    // "b" and "q16". For a pass the colour is not handed on, so the list has to name the side that
    // is to move anyway. A refused move makes ASSERT_TRUE leave this helper only; the calling test
    // goes on with the moves played so far.
    for (const auto& move : moves) {
        const std::string color = move.substr(0, 1);
        const std::string vertex = move.substr(2);
        if (vertex == "pass") {
            game.play_pass();
        } else {
            ASSERT_TRUE(game.play_from_text(color, vertex)) << move;
        }
    }
}

// A game that starts from the position of a record's root (its setup stones).
GameState game_from_record(const std::string& text) {
    SgfNode root;
    // The records given here begin after the opening "(;" and keep the closing ")".
    root.load_text(text);
    return root.replay_main_line(0);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream input(text);
    // getline drops the line break, and a break at the very end adds no empty last line:
    // "a\n\nb\n" gives "a", "", "b". A test that cares about the final break has to look at the
    // text itself.
    for (std::string line; std::getline(input, line);) {
        lines.push_back(line);
    }
    return lines;
}

SgfNode read_back(const std::string& text) {
    std::istringstream input(text);
    const auto games = SgfReader::split_games(input, SgfReader::ALL_GAMES);
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. If no game was found,
    // at(0) below throws and the test still fails.
    EXPECT_EQ(games.size(), 1u);
    SgfNode root;
    root.load_text(games.at(0));
    return root;
}

// The property of the header line, e.g. "RE[W+7.5]" for "RE".
std::string header_property(const std::string& text, const std::string& name) {
    const std::string header = lines_of(text).at(0);
    // The bracket is part of the search, so the bare letters inside a value do not match. A
    // property that is absent gives "", and one on the start position line is not seen.
    const auto start = header.find(name + "[");
    if (start == std::string::npos) {
        return "";
    }
    // The + 1 keeps the closing bracket in the result. The value ends at the first ']'.
    return header.substr(start, header.find(']', start) + 1 - start);
}

}  // namespace

TEST(SgfWriter, EmptyGame) {
    const std::string text = SgfWriter::game_to_text(new_game(19, 7.5f), BLACK);
    const auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 3u);
    // The date is the day of writing: ten characters, year-month-day.
    const std::string start = "(;GM[1]FF[4]RU[Chinese]DT[";
    // A game that has not ended has no result.
    const std::string rest = "]SZ[19]KM[7.5]PB[Vantok 0.11.0]PW[Human]";
    // The length is settled first, and fatally, so that the date cut out below has ten characters
    // and the fixed parts at both ends cannot overlap.
    ASSERT_EQ(lines[0].size(), start.size() + 10 + rest.size()) << lines[0];
    EXPECT_TRUE(lines[0].starts_with(start)) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(rest)) << lines[0];
    const std::string date = lines[0].substr(start.size(), 10);
    EXPECT_EQ(date[4], '-');
    EXPECT_EQ(date[7], '-');
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], ")");
    EXPECT_TRUE(text.ends_with(")\n"));
}

TEST(SgfWriter, PlayersAndResultByScore) {
    // Two passes on an empty board with komi 0 make an exact tie, which is written as a win for
    // White by 0.0. The search string also fixes the order: the side given to game_to_text is
    // named first, and the result follows the players.
    GameState even = new_game(9, 0.0f);
    play(even, {"b pass", "w pass"});
    const std::string as_white = SgfWriter::game_to_text(even, WHITE);
    EXPECT_NE(lines_of(as_white)[0].find("KM[0.0]PW[Vantok 0.11.0]PB[Human]RE[W+0.0]"),
              std::string::npos)
        << as_white;
    // Negative komi puts Black ahead on an empty board. The result then carries the margin without
    // its sign, while KM keeps it.
    GameState reverse_komi = new_game(9, -5.5f);
    play(reverse_komi, {"b pass", "w pass"});
    const std::string black_ahead = SgfWriter::game_to_text(reverse_komi, BLACK);
    EXPECT_EQ(header_property(black_ahead, "RE"), "RE[B+5.5]");
    EXPECT_EQ(header_property(black_ahead, "KM"), "KM[-5.5]");
}

// Only a game that has ended has a result: the score of a game in progress is a guess (on a
// nearly empty board one run's dead-stone playouts call a lone stone dead, the next alive).
TEST(SgfWriter, AGameInProgressHasNoResult) {
    struct Case {
        const char* what;
        std::vector<std::string> moves;
        int handicap;
    };
    for (const Case& c : {Case{"no move", {}, 0}, Case{"one stone", {"b q16"}, 0},
                          Case{"handicap before the first move", {}, 4},
                          Case{"one pass", {"b q16", "w pass"}, 0},
                          Case{"two passes, then a stone", {"b pass", "w pass", "b q16"}, 0},
                          Case{"passes undone", {"b q16", "w pass", "b pass"}, 0}}) {
        GameState game = new_game(19, 7.5f);
        if (c.handicap > 0) {
            ASSERT_TRUE(game.place_fixed_handicap(c.handicap)) << c.what;
        }
        play(game, c.moves);
        // The case is picked by its name, so the two strings must stay equal. Its moves end in two
        // passes; without the step back the game would have ended and a result would be written.
        if (std::string(c.what) == "passes undone") {
            ASSERT_TRUE(game.step_back());
        }
        const std::string text = SgfWriter::game_to_text(game, BLACK);
        EXPECT_EQ(text.find("RE["), std::string::npos) << c.what << "\n" << text;
    }
    GameState ended = new_game(19, 7.5f);
    // The same moves as in the last case, but not undone. Just the start of the property is
    // checked, since the score itself can vary between runs.
    play(ended, {"b q16", "w pass", "b pass"});
    const std::string text = SgfWriter::game_to_text(ended, BLACK);
    EXPECT_TRUE(header_property(text, "RE").starts_with("RE[")) << text;
}

TEST(SgfWriter, MovesTenToALine) {
    GameState game = new_game(9, 7.5f);
    // Board letters skip "i" while record letters do not, so j1 becomes "ii". Record rows count
    // from the top: on 9x9, a1 is "ai" and a2 is "ah".
    play(game, {"b a1", "w b1", "b c1", "w d1", "b e1", "w f1", "b g1", "w h1", "b j1", "w a2"});
    const auto ten = lines_of(SgfWriter::game_to_text(game, BLACK));
    ASSERT_EQ(ten.size(), 4u);
    EXPECT_EQ(ten[1], "");
    EXPECT_EQ(ten[2], ";B[ai];W[bi];B[ci];W[di];B[ei];W[fi];B[gi];W[hi];B[ii];W[ah]");
    EXPECT_EQ(ten[3], ")");
    play(game, {"b b2", "w c2"});
    const auto twelve = lines_of(SgfWriter::game_to_text(game, BLACK));
    // Still four lines: a full row of ten ends with a line break even when nothing follows, which
    // puts ")" on its own line above, whereas here it closes the unfinished row of two.
    ASSERT_EQ(twelve.size(), 4u);
    EXPECT_EQ(twelve[3], ";B[bh];W[ch])");
}

TEST(SgfWriter, StartPositionStones) {
    // Column by column from the left, each from the bottom up: d4 before d16 before q16.
    const GameState handicap = game_from_record("GM[1]SZ[19]HA[3]AB[pd][dd][dp])");
    // The record lists q16, d16, d4, so the order expected below cannot come from copying the
    // input.
    const std::string text = SgfWriter::game_to_text(handicap, BLACK);
    const auto lines = lines_of(text);
    EXPECT_TRUE(lines[0].ends_with("PW[Human]HA[3]")) << lines[0];
    EXPECT_EQ(lines[1], "AB[dp][dd][pd]");
    // White stones of the start position are written too, and read back the same.
    const GameState setup = game_from_record("GM[1]SZ[9]AB[cc][gg]AW[ee])");
    const std::string setup_text = SgfWriter::game_to_text(setup, BLACK);
    EXPECT_EQ(lines_of(setup_text)[1], "AB[cc][gg]AW[ee]");
    const SgfNode back = read_back(setup_text);
    EXPECT_EQ(diagram_of(back.get_state()), diagram_of(setup));
    // No PL was written for this position, so the reader has to arrive at the same side by itself.
    EXPECT_EQ(back.get_state().get_to_move(), setup.get_to_move());
}

TEST(SgfWriter, SideToMoveOfTheStartIsKept) {
    // Black stones alone leave white to move when read; here black is to move.
    const GameState game = game_from_record("GM[1]SZ[9]AB[ee]PL[B])");
    const std::string text = SgfWriter::game_to_text(game, BLACK);
    // PL shows up here but not for the handicap record in the test above, where black stones alone
    // already give the right side.
    EXPECT_EQ(lines_of(text)[1], "AB[ee]PL[B]");
    const SgfNode back = read_back(text);
    EXPECT_EQ(back.get_state().get_to_move(), BLACK);
    EXPECT_EQ(back.get_state().get_hash(), game.get_hash());
}

TEST(SgfWriter, UndoneMovesAreLeftOut) {
    GameState game = new_game(9, 7.5f);
    play(game, {"b e5", "w c3", "b g7"});
    ASSERT_TRUE(game.step_back());
    ASSERT_TRUE(game.step_back());
    const auto lines = lines_of(SgfWriter::game_to_text(game, BLACK));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], ";B[ee])");
    // The game itself still holds the undone moves for redo.
    EXPECT_EQ(game.game_history.size(), 4u);
    EXPECT_TRUE(game.step_forward());
}

TEST(SgfWriter, PassesOnEveryBoardSize) {
    for (const int size : {9, 19, 20, 25}) {
        SCOPED_TRACE(size);
        GameState game = new_game(size, 7.5f);
        play(game, {"b pass", "w a1", "b pass"});
        const std::string text = SgfWriter::game_to_text(game, BLACK);
        // The corner a1 has column "a" and the row letter of the board size: the 9th letter is
        // "i", the 19th "s", the 20th "t", the 25th "y".
        const std::string corner = size == 25 ? "ay" : size == 20 ? "at" : size == 19 ? "as" : "ai";
        // "tt" is column 20, row 20. It lies off the board up to 19x19 and can mean a pass there,
        // but on larger boards it is a real point, so a pass is an empty value.
        const std::string pass = size > 19 ? "" : "tt";
        EXPECT_EQ(lines_of(text).at(2), ";B[" + pass + "];W[" + corner + "];B[" + pass + "])");
        const SgfNode back = read_back(text);
        EXPECT_EQ(back.main_line_moves(), (std::vector<int>{PASS, game.vertex_at(0, 0), PASS}));
        // state_at counts from zero, so index 2 is the position after the third move.
        EXPECT_EQ(back.state_at(2).get_hash(), game.get_hash());
    }
}

TEST(SgfWriter, ResignationEndsTheRecord) {
    GameState black_resigns = new_game(9, 7.5f);
    play(black_resigns, {"b e5", "w c3"});
    // The side to move resigns, here Black after White's c3. The move list below ends at c3: the
    // resignation appears in the result and not as a move.
    black_resigns.play_move(RESIGN);
    const std::string text = SgfWriter::game_to_text(black_resigns, BLACK);
    EXPECT_EQ(header_property(text, "RE"), "RE[W+Resign]");
    EXPECT_EQ(lines_of(text).at(2), ";B[ee];W[cg])");

    GameState white_resigns = new_game(9, 7.5f);
    play(white_resigns, {"b e5"});
    white_resigns.play_move(RESIGN);
    EXPECT_EQ(header_property(SgfWriter::game_to_text(white_resigns, WHITE), "RE"),
              "RE[B+Resign]");
}

TEST(SgfWriter, LeavesTheGameAsItWas) {
    GameState game = new_game(9, 7.5f);
    play(game, {"b e5", "w c3", "b g7"});
    // One move stays undone, so both the current position and the moves kept for redo could be
    // disturbed by writing.
    ASSERT_TRUE(game.step_back());
    const auto hash = game.get_hash();
    SgfWriter::game_to_text(game, BLACK);
    EXPECT_EQ(game.get_hash(), hash);
    EXPECT_EQ(game.get_movenum(), 2);
    // The start position counts as an entry: three moves make four, including the undone one.
    EXPECT_EQ(game.game_history.size(), 4u);
}

TEST(SgfWriter, RoundTripKeepsEveryPosition) {
    // Black takes the white stone at d3; both sides pass in between and at the end.
    GameState game = new_game(9, 6.5f);
    // The passes before the end are single ones, each answered by a stone, because two in a row
    // would end the game early. Black's d2 is the capturing move: with c3, d4 and e3 it takes the
    // last liberty of d3.
    play(game, {"b c3", "w d3", "b d4", "w g7", "b e3", "w pass", "b d2", "w g6", "b pass",
                "w b7", "b pass", "w pass"});
    const std::string text = SgfWriter::game_to_text(game, BLACK);
    const SgfNode root = read_back(text);
    ASSERT_EQ(root.main_line_length(), game.get_movenum());
    EXPECT_FLOAT_EQ(root.get_state().get_komi(), 6.5f);

    // Rewinding a copy leaves the game at its last move, where its move number and hash are still
    // needed below.
    GameState replay = game;
    replay.rewind_to_start();
    for (int move = 0; move <= game.get_movenum(); ++move) {
        SCOPED_TRACE("after move " + std::to_string(move));
        // The position before any move is the root's own; after move n it is state_at(n - 1).
        const HistoryState& read = move == 0 ? root.get_state() : root.state_at(move - 1);
        EXPECT_EQ(diagram_of(read), diagram_of(replay));
        EXPECT_EQ(read.get_hash(), replay.get_hash());
        EXPECT_EQ(read.get_ko_hash(), replay.get_ko_hash());
        EXPECT_EQ(read.get_to_move(), replay.get_to_move());
        EXPECT_EQ(read.get_passes(), replay.get_passes());
        EXPECT_EQ(read.get_last_move(), replay.get_last_move());
        // There is one more position than there are moves, so no step follows the last comparison.
        if (move < game.get_movenum()) {
            ASSERT_TRUE(replay.step_forward());
        }
    }
    EXPECT_EQ(diagram_of(root.state_at(game.get_movenum())), (Diagram{
                                                                 ". . . . . . . . .",
                                                                 ". . . . . . . . .",
                                                                 ". O . . . . O . .",
                                                                 ". . . . . . O . .",
                                                                 ". . . . . . . . .",
                                                                 ". . . X . . . . .",
                                                                 ". . X . X . . . .",
                                                                 ". . . X . . . . .",
                                                                 ". . . . . . . . .",
                                                             }));
    // Indexed by the side that captured: this is White's d3.
    EXPECT_EQ(root.state_at(game.get_movenum()).prisoners[BLACK], 1);
    // The replay of the record read back is the same game again. (The result in the header
    // comes from dead-stone playouts and may differ; the date may too.)
    const GameState again = root.replay_main_line(SgfReader::ALL_GAMES);
    EXPECT_EQ(again.get_hash(), game.get_hash());
    auto written_again = lines_of(SgfWriter::game_to_text(again, BLACK));
    auto written = lines_of(text);
    written_again.erase(written_again.begin());
    written.erase(written.begin());
    EXPECT_EQ(written_again, written);
}
