/*
 * Exercises the board through small drawn positions with known answers and through random play.
 * Diagrams become boards by real placements, and point names become vertices, so most expectations
 * can be read off the drawing. Placement tests look at the returned ko point, the captured flag
 * and the counts, then let board_invariants_hold compare the incremental state with a fresh count.
 * The suicide and self-atari queries are checked by tables and also against playing the move on a
 * copy, and the printed board is compared as text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>

#include "board/Board.h"
#include "tests/board/BoardFixtures.h"

namespace {

// Returns what place_stone returns: the ko point, or PASS when there is none. The flag starts
// false on each call, because place_stone does not clear it, so `captured` tells about this
// placement alone; it may be null.
int place(Board& board, int color, const std::string& where, bool* captured = nullptr) {
    bool flag = false;
    const int ko = board.place_stone(color, point(board, where), flag);
    if (captured != nullptr) {
        *captured = flag;
    }
    return ko;
}

}  // namespace

// ---- Set-up ----

class EmptyBoard : public testing::TestWithParam<int> {};

TEST_P(EmptyBoard, NeighbourWordsEmptyListAndOffsets) {
    const int size = GetParam();
    Board board;
    board.setup(size);
    EXPECT_TRUE(board_invariants_hold(board));
    EXPECT_EQ(board.get_to_move(), BLACK);
    EXPECT_EQ(board.empty_count, size * size);
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int v = board.vertex_at(x, y);
            // With size 3, the point x = 1, y = 2 is entry 1 * 3 + 2 = 5.
            EXPECT_EQ(board.empty_list[x * size + y], v) << "column by column from the bottom left";
            const int edges = (x == 0) + (y == 0) + (x == size - 1) + (y == size - 1);
            // One hex digit per colour, with the border counted as black and white: an edge point
            // has three empties and one border, 0x300 + 0x11 = 0x311.
            const int expected = edges == 0 ? 0x400 : edges == 1 ? 0x311 : 0x222;
            EXPECT_EQ(board.neighbors[v], expected) << board.vertex_to_text(v);
            EXPECT_EQ(board.get_string_id(v), MAX_SQUARES);
            // An empty point reads the sentinel's liberties, so it must not look like a string
            // short of liberties.
            EXPECT_GT(board.get_liberties(v), 3);
        }
    }
    const int w = size + 2;
    // The order is below, right, above, left. The liberty and neighbour tests further down depend
    // on it, since results are gathered in this order.
    EXPECT_EQ(board.dirs, (std::array<int, 4>{-w, 1, w, -1}));
    EXPECT_EQ(board.extra_dirs, (std::array<int, 8>{-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1}));
    EXPECT_EQ(board.vertex_at(0, 0), w + 1);
    // The ring shifts both coordinates by one, so a vertex is (y + 1) * w + x + 1; the top right
    // corner of size 19 is 19 * 21 + 19 = 418.
    EXPECT_EQ(board.vertex_at(size - 1, size - 1), size * w + size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyBoard, testing::Values(2, 3, 7, 9, 13, 19, 25));

TEST(BoardSetup, ReusedBoardForgetsThePreviousGame) {
    Board board = board_from_diagram({
        "X O .",
        "O X .",
        ". . .",
    });
    // The width changes with the size, so the same vertex means another point after each setup.
    // Shrinking and then growing would show entries left over from an earlier size.
    board.setup(2);
    EXPECT_TRUE(board_invariants_hold(board));
    EXPECT_EQ(board.total_stones, (std::array<int, 2>{0, 0}));
    board.setup(19);
    EXPECT_TRUE(board_invariants_hold(board));
}

// ---- Placement: captures, ko, merging, suicide ----

TEST(BoardPlacement, SingleCaptureInsideOpponentStonesIsKo) {
    Board board = board_from_diagram({
        ". . . . .",
        ". X O . .",
        "X O . O .",
        ". X O . .",
        ". . . . .",
    });
    bool captured = false;
    // B3's only liberty is C3, and C3 has white stones on all four sides. Capturing exactly one
    // stone from there makes the emptied point the ko point.
    EXPECT_EQ(place(board, BLACK, "C3", &captured), point(board, "B3"));
    EXPECT_TRUE(captured);
    EXPECT_EQ(board.get_liberties(point(board, "C3")), 1);
    EXPECT_EQ(board.get_color(point(board, "B3")), EMPTY);
    // Prisoners are indexed by the side that captured, not by the colour of the captured stones.
    EXPECT_EQ(board.prisoners, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(board.total_stones, (std::array<int, 2>{4, 3}));
    EXPECT_TRUE(board_invariants_hold(board));
}

TEST(BoardPlacement, TwoStonesCapturedInsideOpponentStonesIsNoKo) {
    Board board = board_from_diagram({
        ". . . . .",
        ". X O X .",
        "X O . O X",
        ". X O X .",
        ". . . . .",
    });
    // B3 and D3 are separate strings that both lose their last liberty at C3. With two stones gone
    // there is no single point to retake, so the result is PASS.
    EXPECT_EQ(place(board, BLACK, "C3"), PASS);
    EXPECT_EQ(board.get_liberties(point(board, "C3")), 2);
    EXPECT_EQ(board.prisoners[BLACK], 2);
    EXPECT_TRUE(board_invariants_hold(board));
}

TEST(BoardPlacement, SingleCaptureFromOpenPointIsNoKo) {
    Board board = board_from_diagram({
        ". . . . .",
        ". X . . .",
        "X O . . .",
        ". X . . .",
        ". . . . .",
    });
    bool captured = false;
    // One stone is captured, but C3 has empty points on three sides, so a white stone back at B3
    // could not take it and no ko arises.
    EXPECT_EQ(place(board, BLACK, "C3", &captured), PASS);
    EXPECT_TRUE(captured);
    EXPECT_EQ(board.prisoners[BLACK], 1);
    EXPECT_TRUE(board_invariants_hold(board));
}

TEST(BoardPlacement, StringTouchingTwiceIsCapturedOnce) {
    Board board = board_from_diagram({
        ". . . . .",
        ". . . X .",
        ". . . O X",
        ". X O O X",
        ". . X X .",
    });
    bool captured = false;
    // C3 touches the white string D3-D2-C2 at both D3 and C2. The string must be removed and its
    // three stones counted once, not once per contact.
    EXPECT_EQ(place(board, BLACK, "C3", &captured), PASS);
    EXPECT_TRUE(captured);
    EXPECT_EQ(board.prisoners, (std::array<int, 2>{3, 0}));
    EXPECT_EQ(board.total_stones[WHITE], 0);
    EXPECT_EQ(board.get_liberties(point(board, "C3")), 4);
    EXPECT_TRUE(board_invariants_hold(board));
}

TEST(BoardPlacement, EqualMergeKeepsTheNewStonesIdAndSharedLibertyOnce) {
    // C3 joins C2 first (1 + 1, tie), then A3-B3 (2 + 2, tie): the new stone's id survives both.
    Board board = board_from_diagram({
        ". . . . .",
        ". . . . .",
        "X X . . .",
        ". . X . .",
        ". . . . .",
    });
    place(board, BLACK, "C3");
    const int c3 = point(board, "C3");
    // The ids of absorbed stones must be rewritten as well, including A3, which does not touch the
    // new stone.
    for (const char* stone : {"A3", "B3", "C2", "C3"}) {
        EXPECT_EQ(board.get_string_id(point(board, stone)), c3) << stone;
    }
    EXPECT_EQ(board.get_string_size(c3), 4);
    // A4 B4 C4 D3 A2 B2 D2 C1; B2 touches B3 and C2 and counts once.
    EXPECT_EQ(board.get_liberties(c3), 8);
    EXPECT_TRUE(board_invariants_hold(board));
}

TEST(BoardPlacement, LargerStringKeepsItsId) {
    Board board = board_from_diagram({
        ". . . . .",
        ". . . . .",
        "X X X . .",
        ". . . . .",
        ". . . . .",
    });
    const int old_id = board.get_string_id(point(board, "A3"));
    place(board, BLACK, "C2");
    // Here the sizes differ, three stones against one, so the new stone takes over the id of the
    // existing string.
    EXPECT_EQ(board.get_string_id(point(board, "C2")), old_id);
    EXPECT_EQ(board.get_string_size(point(board, "C2")), 4);
    EXPECT_TRUE(board_invariants_hold(board));
}

TEST(BoardPlacement, SuicideOnTheGeneralPathEmptiesTheString) {
    Board board = board_from_diagram({
        ". . . . .",
        ". . . . .",
        ". . . . .",
        "O O . . .",
        ". X O . .",
    });
    bool captured = false;
    // A1 joins B1 and fills its last liberty while no white string is in atari, so both black
    // stones come off. The captured flag stays false because no opponent stone was taken.
    EXPECT_EQ(place(board, BLACK, "A1", &captured), PASS);
    EXPECT_FALSE(captured);
    EXPECT_EQ(board.get_color(point(board, "A1")), EMPTY);
    EXPECT_EQ(board.get_color(point(board, "B1")), EMPTY);
    // Stones lost by suicide are not added to the opponent's prisoners, though total_stones drops.
    EXPECT_EQ(board.prisoners, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(board.total_stones, (std::array<int, 2>{0, 3}));
    EXPECT_TRUE(board_invariants_hold(board));
}

TEST(BoardPlacement, CapturedFlagIsNeverCleared) {
    Board board;
    board.setup(9);
    // Starting from true on an open board shows that placement can only set the flag. One flag can
    // therefore gather captures over several placements, and a caller who wants a single answer
    // must reset it.
    bool captured = true;
    board.place_stone(BLACK, point(board, "E5"), captured);
    EXPECT_TRUE(captured);
}

// ---- Suicide and self-atari ----

struct MoveQuery {
    // Used as the GoogleTest case name, so it must be unique within its suite and made of letters,
    // digits or underscores.
    const char* name;
    Diagram diagram;
    int color;
    const char* where;
    // The answer of whichever query the suite asks, is_suicide or is_self_atari.
    bool expected;
};

std::string query_name(const testing::TestParamInfo<MoveQuery>& case_info) {
    return case_info.param.name;
}

class SuicideCase : public testing::TestWithParam<MoveQuery> {};

TEST_P(SuicideCase, Answers) {
    const MoveQuery& q = GetParam();
    const Board board = board_from_diagram(q.diagram);
    EXPECT_EQ(board.is_suicide(point(board, q.where), q.color), q.expected);
}

// A2 and B1 are separate black stones whose only liberty is A1. Black at A1 fills the last liberty
// of both; White at A1 captures both.
const Diagram OWN_EYE_IN_ATARI = {
    ". . . . .",
    ". . . . .",
    "O . . . .",
    "X O . . .",
    ". X O . .",
};

// A move is no suicide if it captures, has an empty neighbour or joins a string with a liberty to
// spare. In the two-liberty case, A2 still has B2 after Black plays A1.
INSTANTIATE_TEST_SUITE_P(Board, SuicideCase, testing::Values(
    MoveQuery{"OwnEyeOfStringsInAtari", OWN_EYE_IN_ATARI, BLACK, "A1", true},
    MoveQuery{"OpponentCapturesFromTheEye", OWN_EYE_IN_ATARI, WHITE, "A1", false},
    MoveQuery{"OwnStringWithTwoLiberties", {
        ". . . . .",
        ". . . . .",
        "O . . . .",
        "X . . . .",
        ". O . . .",
    }, BLACK, "A1", false},
    MoveQuery{"EmptyNeighbour", {
        ". . . . .",
        ". . . . .",
        ". . . . .",
        "O . . . .",
        ". . . . .",
    }, BLACK, "A1", false},
    MoveQuery{"InsideHealthyOpponentStones", {
        ". . . . .",
        ". . O . .",
        ". O . O .",
        ". . O . .",
        ". . . . .",
    }, BLACK, "C3", true}),
    query_name);

class SelfAtariCase : public testing::TestWithParam<MoveQuery> {};

TEST_P(SelfAtariCase, Answers) {
    const MoveQuery& q = GetParam();
    const Board board = board_from_diagram(q.diagram);
    // The colour comes first here, while is_suicide takes the vertex first. Both are plain
    // integers, so swapped arguments would still compile.
    EXPECT_EQ(board.is_self_atari(q.color, point(board, q.where)), q.expected);
}

// The expected answer is true when the move captures nothing and leaves at most one liberty. In
// CaptureMakesItSafe, C2 takes B2 and ends with B2 and D2. In the case that keeps two, B1 uses up
// one liberty of B2 but adds A1 beside A2.
INSTANTIATE_TEST_SUITE_P(Board, SelfAtariCase, testing::Values(
    MoveQuery{"TwoEmptyNeighbours", {
        ". . . . .",
        ". . . . .",
        ". . . . .",
        ". . . . .",
        ". . . . .",
    }, BLACK, "A1", false},
    MoveQuery{"LoneStoneWithOneLiberty", {
        ". . . . .",
        ". . . . .",
        ". . O . .",
        ". O . . .",
        ". . O . .",
    }, BLACK, "C2", true},
    MoveQuery{"CaptureMakesItSafe", {
        ". . . . .",
        ". . . . .",
        ". X O . .",
        "X O . . .",
        ". X O . .",
    }, BLACK, "C2", false},
    MoveQuery{"JoiningAStringWithThreeLiberties", {
        ". . . . .",
        ". . . . .",
        ". . . . .",
        ". X . . .",
        "O . O . .",
    }, BLACK, "B1", false},
    MoveQuery{"JoiningAStringWithTwoLibertiesLeavesOne", {
        ". . . . .",
        ". . . . .",
        ". O . . .",
        "O X . . .",
        "O . O . .",
    }, BLACK, "B1", true},
    MoveQuery{"JoiningAStringWithTwoLibertiesKeepsTwo", {
        ". . . . .",
        ". . . . .",
        ". O . . .",
        ". X O . .",
        ". . O . .",
    }, BLACK, "B1", false},
    MoveQuery{"JoiningAStringInAtariLeavesOne", {
        ". . . . .",
        ". . . . .",
        ". O . . .",
        "O X O . .",
        ". . O . .",
    }, BLACK, "B1", true},
    MoveQuery{"CornerJoiningAStringInAtari", {
        ". . . . .",
        ". . . . .",
        "O . . . .",
        "X O . . .",
        ". . . . .",
    }, BLACK, "A1", true},
    MoveQuery{"SuicideCountsAsSelfAtari", OWN_EYE_IN_ATARI, BLACK, "A1", true}),
    query_name);

// The two queries against their definitions, played out on a copy, over random positions.
TEST(BoardQueries, SuicideAndSelfAtariMatchPlayingTheMove) {
    // The fixed seed makes the sequence of positions repeatable, so a failure can be reproduced.
    std::mt19937 rng(7);
    int checked = 0;
    for (int size : {3, 5, 9}) {
        Board board;
        board.setup(size);
        for (int move = 0; move < 400; move++) {
            const int color = move % 2;
            for (int i = 0; i < board.empty_count; i++) {
                const int v = board.empty_list[i];
                for (int c : {BLACK, WHITE}) {
                    // The move is played on a copy, so the position stays the same for the other
                    // points and colours.
                    Board copy = board;
                    bool flag = false;
                    const int prisoners = copy.prisoners[c];
                    copy.place_stone(c, v, flag);
                    // Captures are read from the mover's prisoner count, which stones lost by
                    // suicide do not raise.
                    const bool captures = copy.prisoners[c] != prisoners;
                    // If the new stone is no longer on v, get_liberties would give the sentinel's
                    // large count, so such a move is taken as having 0.
                    const int libs = copy.get_color(v) == c ? copy.get_liberties(v) : 0;
                    EXPECT_EQ(board.is_suicide(v, c), !captures && libs == 0) << board.vertex_to_text(v);
                    // The bound includes 0, so a suicide counts as self-atari too.
                    EXPECT_EQ(board.is_self_atari(c, v), !captures && libs <= 1)
                        << board.vertex_to_text(v);
                    checked++;
                }
            }
            const int v = random_placement(board, color, rng);
            // No point qualifies for this colour, so the walk goes on from an empty board.
            if (v == PASS) {
                board.setup(size);
                continue;
            }
            bool captured = false;
            board.place_stone(color, v, captured);
        }
    }
    // Guards against a loop that compares next to nothing and passes for that reason.
    EXPECT_GT(checked, 10000);
}

// ---- Liberties and neighbouring strings ----

TEST(BoardLiberties, GatheringStopsAtItsLimitAndCountsEntriesAlreadyThere) {
    Board board = board_from_diagram({
        ". . . . .",
        ". . . . .",
        ". X X . .",
        ". . . . .",
        ". . . . .",
    });
    const int b3 = point(board, "B3");
    PointList list;
    board.gather_liberties(b3, list);
    // B3-C3 has six liberties, but gathering stops once the list holds three.
    ASSERT_EQ(list.size(), 3);
    // The circle starts at B3; its neighbours in the order below, right, above, left.
    EXPECT_EQ(list[0], point(board, "B2"));
    EXPECT_EQ(list[1], point(board, "B4"));
    EXPECT_EQ(list[2], point(board, "A3"));

    PointList two;
    board.gather_two_liberties(b3, two);
    EXPECT_EQ(two.size(), 2);

    PointList seeded;
    seeded.push(point(board, "B2"));
    seeded.push(point(board, "E5"));
    // The two entries already present count towards the limit of three, even E5, which is no
    // liberty of the string. B2 is met first but is already listed, so B4 takes the last place.
    board.gather_liberties(b3, seeded);
    ASSERT_EQ(seeded.size(), 3);
    EXPECT_EQ(seeded[2], point(board, "B4"));
}

TEST(BoardLiberties, AdjacentStringsAreDistinctAndWeakOnesRepeat) {
    Board board = board_from_diagram({
        ". . . . .",
        ". . X . .",
        ". O . X .",
        ". O O . .",
        ". . . . .",
    });
    const int c3 = point(board, "C3");
    // C3 has four stones around it but only three strings, because B3 and C2 are connected through
    // B2.
    const PointList all = board.adjacent_strings(c3);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], board.get_string_id(point(board, "C2")));  // below
    EXPECT_EQ(all[1], board.get_string_id(point(board, "D3")));  // right
    EXPECT_EQ(all[2], board.get_string_id(point(board, "C4")));  // above; B3 is C2's string

    // The white string has seven liberties: A2, A3, B1, B4, C1, C3 and D2. The limit is inclusive,
    // so 7 finds it and 6 does not. It appears twice because it touches C3 at B3 and at C2, and
    // this method does not remove repeats.
    const PointList weak = board.adjacent_weak_strings(WHITE, c3, 7);
    ASSERT_EQ(weak.size(), 2);
    EXPECT_EQ(weak[0], weak[1]);
    EXPECT_TRUE(board.adjacent_weak_strings(WHITE, c3, 6).empty());
    // D3 and C4 have four liberties each, so both just meet the limit.
    EXPECT_EQ(board.adjacent_weak_strings(BLACK, c3, 4).size(), 2);
}

// ---- Coordinate text ----

struct CoordinateCase {
    int size;
    // Coordinates count from 0 at the bottom left corner.
    int x;
    int y;
    const char* text;
    // SGF letters do not skip i and count rows from the top: on size 19, x = 2, y = 8 gives 'c'
    // and row 18 - 8 = 10, which is 'k'.
    const char* sgf;
};

class Coordinates : public testing::TestWithParam<CoordinateCase> {};

TEST_P(Coordinates, TextAndSgf) {
    const CoordinateCase& c = GetParam();
    Board board;
    board.setup(c.size);
    const int v = board.vertex_at(c.x, c.y);
    EXPECT_EQ(board.vertex_to_text(v), c.text);
    EXPECT_EQ(board.vertex_to_sgf(v), c.sgf);
    EXPECT_EQ(point(board, c.text), v);
}

// Columns 7 and 8 lie on either side of the skipped I: H and J in text, but h and i in SGF. Size
// 25 uses up the alphabet, with Z as its last column.
INSTANTIATE_TEST_SUITE_P(Board, Coordinates, testing::Values(
    CoordinateCase{19, 2, 8, "C9", "ck"},
    CoordinateCase{19, 7, 0, "H1", "hs"},
    CoordinateCase{19, 8, 0, "J1", "is"},
    CoordinateCase{19, 0, 18, "A19", "aa"},
    CoordinateCase{19, 18, 18, "T19", "sa"},
    CoordinateCase{19, 3, 3, "D4", "dp"},
    CoordinateCase{2, 1, 1, "B2", "ba"},
    CoordinateCase{21, 20, 20, "V21", "ua"},
    CoordinateCase{25, 24, 24, "Z25", "ya"},
    CoordinateCase{25, 24, 0, "Z1", "yy"},
    CoordinateCase{25, 9, 12, "K13", "jm"}));

TEST(Coordinates, EveryPointOfEverySizeHasItsOwnText) {
    for (int size = 2; size <= MAX_BOARD_SIZE; size++) {
        Board board;
        board.setup(size);
        std::set<std::string> texts;
        std::set<std::string> sgfs;
        for (int x = 0; x < size; x++) {
            for (int y = 0; y < size; y++) {
                const int v = board.vertex_at(x, y);
                const std::string text = board.vertex_to_text(v);
                EXPECT_EQ(text.find('I'), std::string::npos);
                EXPECT_EQ(point(board, text), v) << text;
                texts.insert(text);
                sgfs.insert(board.vertex_to_sgf(v));
            }
        }
        // A text shared by two points would leave the set smaller than the number of points.
        EXPECT_EQ(static_cast<int>(texts.size()), size * size);
        EXPECT_EQ(static_cast<int>(sgfs.size()), size * size);
    }
}

TEST(Coordinates, SpecialAndOutOfRangeVertices) {
    Board board;
    board.setup(19);
    EXPECT_EQ(board.vertex_to_text(PASS), "pass");
    EXPECT_EQ(board.vertex_to_text(RESIGN), "resign");
    EXPECT_EQ(board.vertex_to_text(-3), "error");
    // num_squares is the first value past the board's last vertex, so this pins the upper bound
    // exactly.
    EXPECT_EQ(board.vertex_to_text(board.num_squares), "error");
    EXPECT_EQ(board.vertex_to_text(100000), "error");
    // On size 19 the last SGF letter is 's', so "tt" cannot be mistaken for a point of the board.
    EXPECT_EQ(board.vertex_to_sgf(PASS), "tt");
    EXPECT_EQ(board.vertex_to_sgf(RESIGN), "tt");
    EXPECT_EQ(board.vertex_to_sgf(-7), "error");
    EXPECT_EQ(board.vertex_to_sgf(board.num_squares), "error");
}

TEST(Coordinates, StringAndStoneLists) {
    Board board = board_from_diagram({
        ". . . . .",
        ". O . . .",
        ". X X . .",
        ". . X . .",
        "X . . . .",
    });
    // Both colours are listed together, column by column and upwards within a column, so B3 comes
    // before B4.
    EXPECT_EQ(board.stone_list_text(), "A1 B3 B4 C2 C3");
    const std::string string_text = board.string_stones_text(point(board, "C2"));
    const int id = board.get_string_id(point(board, "C2"));
    // The listing starts at the stone whose vertex is the string's id. The order of the others
    // depends on how the strings were merged, so only the length and the presence of each stone
    // are checked.
    EXPECT_EQ(string_text.substr(0, board.vertex_to_text(id).size()), board.vertex_to_text(id));
    EXPECT_EQ(string_text.size(), std::string("B3 C2 C3").size());
    for (const char* stone : {"B3", "C2", "C3"}) {
        EXPECT_NE(string_text.find(stone), std::string::npos);
    }
    EXPECT_EQ(board.string_stones_text(point(board, "A1")), "A1");

    Board empty;
    empty.setup(9);
    EXPECT_EQ(empty.stone_list_text(), "");
}

// ---- The diagram ----

TEST(BoardPrint, NineByNineWithStarPointsAndLastMoveInTheFirstColumn) {
    Board board = board_from_diagram({
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        "X . . . O . . . .",
        ". . . . . . . . .",
        ". . . . . . X . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
    });
    const std::string text = captured_log([&] { board.print_board(point(board, "A5")); });
    // Brackets replace the blanks on both sides of the last move, in the first column even the one
    // after the row label. Stones hide star points, as at E5 and G3.
    EXPECT_EQ(text,
              "\n   a b c d e f g h j \n"
              " 9 . . . . . . . . .  9\n"
              " 8 . . . . . . . . .  8\n"
              " 7 . . + . + . + . .  7\n"
              " 6 . . . . . . . . .  6\n"
              " 5(X). + . O . + . .  5\n"
              " 4 . . . . . . . . .  4\n"
              " 3 . . + . + . X . .  3\n"
              " 2 . . . . . . . . .  2\n"
              " 1 . . . . . . . . .  1\n"
              "   a b c d e f g h j \n\n");
}

TEST(BoardPrint, EvenBoardHasNoStarsAndBracketsTheLastMove) {
    Board board = board_from_diagram({
        ". . . .",
        ". . X .",
        ". . . .",
        ". . . O",
    });
    const std::string text = captured_log([&] { board.print_board(point(board, "C3")); });
    EXPECT_EQ(text,
              "\n   a b c d \n"
              " 4 . . . .  4\n"
              " 3 . .(X).  3\n"
              " 2 . . . .  2\n"
              " 1 . . . O  1\n"
              "   a b c d \n\n");
    // A pass marks no point, so no bracket may appear.
    const std::string passed = captured_log([&] { board.print_board(PASS); });
    EXPECT_EQ(passed.find('('), std::string::npos);
}

TEST(BoardPrint, StarLinesOfLargerBoards) {
    struct Case {
        int size;
        std::vector<int> lines;
    };
    // Lines count from 0, and the middle one is (size - 1) / 2, such as 9 on size 19. Sizes 7 and
    // 14 expect no stars.
    for (const Case& c : {Case{13, {3, 6, 9}}, Case{19, {3, 9, 15}}, Case{25, {3, 12, 21}},
                          Case{11, {2, 5, 8}}, Case{7, {}}, Case{14, {}}}) {
        Board board;
        board.setup(c.size);
        const std::string text = captured_log([&] { board.print_board(PASS); });
        int stars = 0;
        for (char ch : text) {
            stars += ch == '+';
        }
        // Three lines in each direction cross at nine points, and the empty board hides none of
        // them.
        EXPECT_EQ(stars, c.lines.empty() ? 0 : 9) << c.size;
        // Row 3 from the bottom of the top-most star line: its line in the diagram.
        if (!c.lines.empty()) {
            const int top_star_row = c.lines.back() + 1;
            char label[16];
            // The line feed in the label selects the left row number, since the same number is
            // printed again at the right end of the row.
            std::snprintf(label, sizeof(label), "\n%2d", top_star_row);
            const auto row_start = text.find(label) + 1;
            const std::string row = text.substr(row_start, text.find('\n', row_start) - row_start);
            for (int x : c.lines) {
                // Two label characters and a blank come first, then two characters per point, so
                // column 3 is at index 3 + 2 * 3 = 9.
                EXPECT_EQ(row[3 + 2 * x], '+') << c.size << " column " << x;
            }
        }
    }
    Board big;
    big.setup(25);
    const std::string text = captured_log([&] { big.print_board(PASS); });
    // The widest board must reach z in its header without an i, and its one-digit and two-digit
    // row labels must take the same width.
    EXPECT_NE(text.find("a b c d e f g h j k l m n o p q r s t u v w x y z \n"), std::string::npos);
    EXPECT_NE(text.find("\n 1 . . ."), std::string::npos);
    EXPECT_NE(text.find(" .  1\n"), std::string::npos);
    EXPECT_NE(text.find("\n25 . . ."), std::string::npos);
}

// ---- Random games ----

class RandomBoardGames : public testing::TestWithParam<int> {};

TEST_P(RandomBoardGames, KeepEveryInvariant) {
    const int size = GetParam();
    // The seed depends on the size, so each size plays its own repeatable games.
    std::mt19937 rng(static_cast<unsigned>(size) * 7919u);
    Board board;
    board.setup(size);
    int captures = 0;
    int suicides = 0;
    for (int move = 0; move < 3000; move++) {
        const int color = board.get_to_move();
        const int v = random_placement(board, color, rng);
        if (v == PASS) {
            board.setup(size);
            continue;
        }
        bool captured = false;
        const int before = board.total_stones[color];
        board.place_stone(color, v, captured);
        captures += captured;
        // An ordinary move adds one stone of its colour, and a capture removes only opponent
        // stones. A count that has not grown therefore means the mover's own string was removed.
        suicides += board.total_stones[color] <= before;
        // The negation switches sides because the two colours are 0 and 1.
        board.set_to_move(!color);
        // ASSERT ends the test at the first broken position; later moves would only repeat the
        // damage.
        ASSERT_TRUE(board_invariants_hold(board)) << "after " << board.vertex_to_text(v) << " move " << move;
    }
    EXPECT_GT(captures, 0);
    // On size 2 a suicide can only be a single stone between two opponent stones, which
    // random_placement skips, so none is demanded there, nor on the sizes above 9.
    if (size >= 3 && size <= 9) {
        EXPECT_GT(suicides, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomBoardGames, testing::Values(2, 3, 4, 5, 9, 13, 19, 25));
