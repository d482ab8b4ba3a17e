/*
 * Checks Board queries that judge a position or look one or more moves ahead without playing on
 * the board: liberties after a move, ladders, eyes, linked strings, weak neighbours and captures.
 * In the table-driven groups a case struct holds a drawn position and the expected answer. A
 * parameterised test builds a board from the drawing, asks the query and compares, and the case's
 * description goes into the test name. Ladder and single-eye cases run again with the colours
 * swapped. The last test plays random games and compares predicted liberties with those found by
 * really playing the move on a copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/Board.h"
#include "tests/board/BoardFixtures.h"

namespace {

// What a query may not change: everything that describes the position.
testing::AssertionResult unchanged(const Board& before, const Board& after) {
    // The members must compare by content, and a copied Board must not share them with its source,
    // or a change would go unseen. A position field missing from this list can be altered by a
    // query without this check noticing.
    if (before.square != after.square || before.string_id != after.string_id
        || before.next_stone != after.next_stone || before.liberties != after.liberties
        || before.neighbors != after.neighbors || before.empty_list != after.empty_list
        || before.empty_count != after.empty_count || before.prisoners != after.prisoners
        || before.total_stones != after.total_stones || before.to_move != after.to_move) {
        return testing::AssertionFailure() << "the query changed the board";
    }
    return testing::AssertionSuccess();
}

// The set drops order and repeats, so callers that must notice a stone listed twice also compare
// the size of the vector.
std::set<std::string> stone_names(const Board& board, const std::vector<int>& points) {
    std::set<std::string> names;
    for (int v : points) {
        names.insert(board.vertex_to_text(v));
    }
    return names;
}

// Test names from the cases' descriptions.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& param_info) {
    // GoogleTest wants names made of ASCII letters, digits and underscores, distinct within a
    // suite. "corner, own diagonal" becomes corner__own_diagonal, so two descriptions that differ
    // only in punctuation would clash.
    std::string name;
    for (const char* p = param_info.param.name; *p != '\0'; p++) {
        // Without the cast, a char with a negative value would be undefined behaviour in
        // std::isalnum.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

// Every character but X gives WHITE, even the dot of an empty point, so a case has to hold X or O
// here.
int color_of(char c) {
    return c == 'X' ? BLACK : WHITE;
}

// ---- Liberties after a move ----

struct LibertyCase {
    const char* name;
    Diagram diagram;
    char color;
    const char* where;
    // Liberties of the whole string the new stone ends up in, counted after captures are taken
    // off; 0 means the move is suicide.
    int expected;
};

// In "shared liberty counts once", B3 joins B4 and C3. C4 touches both of those stones but counts
// once, which leaves A3, A4, B2, B5, C2, C4 and D3, seven in all. In "capture that also connects",
// A1 takes A2 and joins B1 and B2, so the liberties are A2, B3, C1 and C2; A3 stays a separate
// string.
const LibertyCase LIBERTY_CASES[] = {
    {"open point", {". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}, 'X', "C3", 4},
    {"corner", {". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . . . ."}, 'X', "A1", 2},
    {"next to an opponent stone",
     {". . . . .", ". . O . .", ". . . . .", ". . . . .", ". . . . ."}, 'X', "C3", 3},
    {"joins a string",
     {". . . . .", ". . . . .", ". X . . .", ". . . . .", ". . . . ."}, 'X', "C3", 6},
    {"shared liberty counts once",
     {". . . . .", ". X . . .", ". . X . .", ". . . . .", ". . . . ."}, 'X', "B3", 7},
    {"self-atari leaves one",
     {". . . . .", ". . . . .", ". O . . .", ". . O . .", ". O . . ."}, 'X', "B2", 1},
    {"suicide in an opponent eye",
     {". . . . .", ". . . . .", ". . . . .", "O . . . .", ". O . . ."}, 'X', "A1", 0},
    {"suicide filling own last liberty",
     {". . . . .", ". . . . .", "O O . . .", "X X O . .", ". O . . ."}, 'X', "A1", 0},
    {"capture gives the taken point back",
     {". . . . .", ". . . . .", "X . . . .", "O X . . .", ". . . . ."}, 'X', "A1", 2},
    {"capture of two strings from an eye",
     {". . . . .", ". . . . .", "X . . . .", "O X . . .", ". O X . ."}, 'X', "A1", 2},
    {"capture that also connects",
     {". . . . .", ". . . . .", "X . . . .", "O X . . .", ". X . . ."}, 'X', "A1", 4},
};

class LibertiesAfterMove : public testing::TestWithParam<LibertyCase> {};

TEST_P(LibertiesAfterMove, CountsTheNewString) {
    const auto& c = GetParam();
    const Board board = board_from_diagram(c.diagram);
    // The copy has to be taken before the query runs, otherwise there is nothing to compare
    // against.
    const Board before = board;
    EXPECT_EQ(board.liberties_after_move(color_of(c.color), point(board, c.where)), c.expected);
    EXPECT_TRUE(unchanged(before, board));
}

// The first argument prefixes the suite name, so a test filter has to ask for
// BoardAnalysis/LibertiesAfterMove.
INSTANTIATE_TEST_SUITE_P(BoardAnalysis, LibertiesAfterMove, testing::ValuesIn(LIBERTY_CASES),
                         case_name<LibertyCase>);


// ---- Ladders ----

// A white stone at C3 in atari, its last liberty D3, with black's chasing stones ready; on an
// empty board the ladder runs up and to the right into the corner.
Diagram ladder_start(const std::string& row7) {
    // Rows are listed from the top, so index 2 is row 7, where the cases put a stone in the
    // ladder's way. atari_start relies on this layout as well.
    return {
        ". . . . . . . . .",
        ". . . . . . . . .",
        row7,
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . X . . . . . .",
        ". X O . . . . . .",
        ". . X X . . . . .",
        ". . . . . . . . .",
    };
}

// A white stone at C2 in atari, its last liberty D2: caught on the first line without a branch.
Diagram edge_ladder() {
    // White D2 leaves the liberties D1 and E2. Black E2 then drives white to D1, where only E1
    // remains, and the string is lost. Black D1 instead would let white reach E2 with three
    // liberties, so just one of the two chasing moves works.
    return {
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . . . . . . . .",
        ". . X X . . . . .",
        ". X O . . . . . .",
        ". . X . . . . . .",
    };
}

struct LadderCase {
    const char* name;
    Diagram diagram;  // the chased string is white
    // The point where the chased stone would extend, its last liberty. The query is given this
    // empty point, not the stone itself.
    const char* escape;
    bool caught;
};

// In "can capture a chaser in atari instead", white need not run: B2 takes the black stone on B3.
// In "extending captures a chaser", D3 is also the last liberty of black E3. In "both chasing
// moves are self-ataris", white C1 leaves B1 and D1, but black B1 would join B2 with only A2 left,
// and black D1 would join D2 with only E2 left.
const LadderCase LADDER_CASES[] = {
    {"runs into the corner", ladder_start(". . . . . . . . ."), "D3", true},
    {"breaker on the path", ladder_start(". . . . . O . . ."), "D3", false},
    {"chaser stone on the path", ladder_start(". . . . . . X . ."), "D3", true},
    {"ladder along the first line", edge_ladder(), "D2", true},
    {"open space",
     {
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . X . . . . . .",
         ". X O . . . . . .",
         ". . X . . . . . .",
         ". . . . . . . . .",
     },
     "D3", false},
    {"can capture a chaser in atari instead",
     {
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". O X . . . . . .",
         "O X O . . . . . .",
         ". . X X . . . . .",
         ". . . . . . . . .",
     },
     "D3", false},
    {"extending captures a chaser",
     {
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . X . O . . . .",
         ". X O . X O . . .",
         ". . X X O . . . .",
         ". . . . . . . . .",
     },
     "D3", false},
    {"both chasing moves are self-ataris",
     {
         ". . . . .",
         ". . X . .",
         ". O X O .",
         ". X O X .",
         "O . . . O",
     },
     "C1", false},
    {"two strings in atari share the escape point",
     {
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . X . X . . . .",
         ". X O . O X . . .",
         ". . X . X . . . .",
         ". . . . . . . . .",
     },
     "D3", false},
};

class LadderReading : public testing::TestWithParam<LadderCase> {};

TEST_P(LadderReading, ReadsTheLadder) {
    const auto& c = GetParam();
    const Board white_chased = board_from_diagram(c.diagram);
    const Board before = white_chased;
    // The first argument is the side being chased, the last one the depth at which reading starts.
    // Starting at 0 leaves the reader its full allowance.
    EXPECT_EQ(white_chased.ladder_reads_capture(WHITE, point(white_chased, c.escape), 0), c.caught)
        << "white chased";
    EXPECT_TRUE(unchanged(before, white_chased));

    // Swapping the colours keeps the shape, so the answer must stay the same. The failure message
    // tells which half went wrong.
    const Board black_chased = board_from_diagram(colours_swapped(c.diagram));
    EXPECT_EQ(black_chased.ladder_reads_capture(BLACK, point(black_chased, c.escape), 0), c.caught)
        << "black chased";
}

INSTANTIATE_TEST_SUITE_P(BoardAnalysis, LadderReading, testing::ValuesIn(LADDER_CASES),
                         case_name<LadderCase>);

// A plain TEST runs in the suite LadderReading, apart from the fixture's
// BoardAnalysis/LadderReading, so a filter for one does not select the other.
TEST(LadderReading, GivesUpBelowSixBranchings) {
    // A straight ladder is read to its end at any depth up to the limit...
    const Board straight = board_from_diagram(edge_ladder());
    EXPECT_TRUE(straight.ladder_reads_capture(WHITE, point(straight, "D2"), 5));
    // The stone is still lost here, yet the answer is false: a false result can also mean that
    // reading gave up, not that the string escapes.
    EXPECT_FALSE(straight.ladder_reads_capture(WHITE, point(straight, "D2"), 6));
    // ...while the long one branches where it reaches the last column: one level of depth less.
    const Board corner = board_from_diagram(ladder_start(". . . . . . . . ."));
    // Starting at 4, the one branching takes the reading to 5, which is still allowed. Starting at
    // 5 it would reach 6, and the answer turns false.
    EXPECT_TRUE(corner.ladder_reads_capture(WHITE, point(corner, "D3"), 4));
    EXPECT_FALSE(corner.ladder_reads_capture(WHITE, point(corner, "D3"), 5));
}

TEST(LadderReading, NoChasedStringAtThePoint) {
    const Board board = board_from_diagram(ladder_start(". . . . . . . . ."));
    // G5 has no stones around it, so there is nothing to chase.
    EXPECT_FALSE(board.ladder_reads_capture(WHITE, point(board, "G5"), 0));
    // The black string next to D3 is C2-D2. It has five liberties, so it is not in atari and no
    // ladder starts.
    EXPECT_FALSE(board.ladder_reads_capture(BLACK, point(board, "D3"), 0));
}

// White C3 with two liberties: black's atari at C4 drives it into the ladder, the one at D3 does not.
Diagram atari_start(const std::string& row7) {
    Diagram diagram = ladder_start(row7);
    // Index 5 is row 4, counted from the top. Clearing it removes the black stone on C4, which
    // gives white C3 the second liberty. If the rows of ladder_start move, this index has to move
    // too.
    diagram[5] = ". . . . . . . . .";
    return diagram;
}

struct LadderAtariCase {
    const char* name;
    Diagram diagram;
    // Played by black as drawn and by white once the colours are swapped.
    const char* move;
    // True needs both an atari and a ladder that ends in capture; either one alone gives false.
    bool expected;
};

// After black D3, white extends to C4 and has B4, C5 and D4, too many to chase. In the last case
// C3 starts with B3, C4 and D3, so black C4 leaves two liberties and is no atari.
const LadderAtariCase LADDER_ATARI_CASES[] = {
    {"atari into a working ladder", atari_start(". . . . . . . . ."), "C4", true},
    {"atari into a broken ladder", atari_start(". . . . . O . . ."), "C4", false},
    {"atari towards open space", atari_start(". . . . . . . . ."), "D3", false},
    {"no atari at all", atari_start(". . . . . . . . ."), "F5", false},
    {"atari next to a three-liberty string",
     {
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . . . . . . . .",
         ". . O . . . . . .",
         ". . X X . . . . .",
         ". . . . . . . . .",
     },
     "C4", false},
};

class LadderAtari : public testing::TestWithParam<LadderAtariCase> {};

TEST_P(LadderAtari, FindsAtarisThatWork) {
    const auto& c = GetParam();
    const Board board = board_from_diagram(c.diagram);
    const Board before = board;
    // The colour here is the side giving atari, the opposite of ladder_reads_capture, which takes
    // the chased side.
    EXPECT_EQ(board.is_ladder_atari(BLACK, point(board, c.move)), c.expected) << "black ataris";
    EXPECT_TRUE(unchanged(before, board));

    const Board other = board_from_diagram(colours_swapped(c.diagram));
    EXPECT_EQ(other.is_ladder_atari(WHITE, point(other, c.move)), c.expected) << "white ataris";
}

INSTANTIATE_TEST_SUITE_P(BoardAnalysis, LadderAtari, testing::ValuesIn(LADDER_ATARI_CASES),
                         case_name<LadderAtariCase>);


// ---- Eyes ----

struct EyeCase {
    const char* name;
    Diagram diagram;
    // This point is empty in the drawing; the query treats it as if a stone of the eye's colour
    // already stood there.
    const char* own_point;  // nullptr for none
    const char* where;
    bool expected;
};

// One bad diagonal spoils an eye in the corner or on the edge, while in the centre it takes two.
// An opponent stone is bad, and so is an empty diagonal unless the eye's colour surrounds it. With
// black on C4, D3, D5 and E4, the empty D4 is not bad, so only white B4 counts and C3 is an eye.
// Without D5 there are two bad diagonals and it is not.
const EyeCase EYE_CASES[] = {
    {"corner, own diagonal", {". . . . .", ". . . . .", ". . . . .", "X X . . .", ". X . . ."},
     nullptr, "A1", true},
    {"corner, opponent diagonal", {". . . . .", ". . . . .", ". . . . .", "X O . . .", ". X . . ."},
     nullptr, "A1", false},
    {"corner, open diagonal", {". . . . .", ". . . . .", ". . . . .", "X . . . .", ". X . . ."},
     nullptr, "A1", false},
    {"edge, own diagonals", {". . . . .", ". . . . .", ". . . . .", ". X X X .", ". X . X ."},
     nullptr, "C1", true},
    {"edge, one opponent diagonal",
     {". . . . .", ". . . . .", ". . . . .", ". O X X .", ". X . X ."}, nullptr, "C1", false},
    {"centre, one opponent diagonal",
     {". . . . .", ". O X X .", ". X . X .", ". X X X .", ". . . . ."}, nullptr, "C3", true},
    {"centre, two opponent diagonals",
     {". . . . .", ". O X O .", ". X . X .", ". X X X .", ". . . . ."}, nullptr, "C3", false},
    {"centre, surrounded empty diagonal is not bad",
     {". . . X .", ". O X . X", ". X . X .", ". X X X .", ". . . . ."}, nullptr, "C3", true},
    {"centre, open empty diagonal is bad",
     {". . . . .", ". O X . X", ". X . X .", ". X X X .", ". . . . ."}, nullptr, "C3", false},
    {"three own neighbours only", {". . . . .", ". X . X .", ". X . X .", ". X X X .", ". . . . ."},
     nullptr, "C3", false},
    {"the own point completes it", {". . . . .", ". X . X .", ". X . X .", ". X X X .", ". . . . ."},
     "C4", "C3", true},
    {"the own point is not the open neighbour",
     {". . . . .", ". X O X .", ". X . X .", ". X X X .", ". . . . ."}, "B5", "C3", false},
    {"opponent neighbour", {". . . . .", ". X O X .", ". X . X .", ". X X X .", ". . . . ."},
     nullptr, "C3", false},
};

class TrueEye : public testing::TestWithParam<EyeCase> {};

TEST_P(TrueEye, JudgesThePoint) {
    const auto& c = GetParam();
    const Board board = board_from_diagram(c.diagram);
    // -1 stands for no imagined stone. The number is used again for the swapped board, so a vertex
    // may depend on the board's size but not on its stones.
    const int own = c.own_point == nullptr ? -1 : point(board, c.own_point);
    EXPECT_EQ(board.is_true_eye(own, BLACK, point(board, c.where)), c.expected) << "black";
    const Board other = board_from_diagram(colours_swapped(c.diagram));
    EXPECT_EQ(other.is_true_eye(own, WHITE, point(other, c.where)), c.expected) << "white";
}

INSTANTIATE_TEST_SUITE_P(BoardAnalysis, TrueEye, testing::ValuesIn(EYE_CASES),
                         case_name<EyeCase>);

struct EyeCountCase {
    const char* name;
    Diagram diagram;
    const char* own_point;
    int expected;
};

// With the own point on D4, B3 is an eye already and D3 becomes the second, as its upper neighbour
// now counts as black. "many eyes stop at two" draws six eyes around one string, and the count
// still ends at 2.
const EyeCountCase EYE_COUNT_CASES[] = {
    {"two eyes", {". . . . .", "X X X X X", "X . X . X", "X X X X X", ". . . . ."}, nullptr, 2},
    {"one eye", {". . . . .", "X X X X X", "X . X X X", "X X X X X", ". . . . ."}, nullptr, 1},
    {"no eye", {". . . . .", "X X X X X", "X X X X X", "X X X X X", ". . . . ."}, nullptr, 0},
    {"many eyes stop at two",
     {"X . X . X", "X X X X X", "X . X . X", "X X X X X", "X . X . X"}, nullptr, 2},
    {"the own point makes the second eye",
     {". . . . .", "X X X . X", "X . X . X", "X X X X X", ". . . . ."}, "D4", 2},
};

class EyeCount : public testing::TestWithParam<EyeCountCase> {};

TEST_P(EyeCount, CountsTrueEyesOfTheString) {
    const auto& c = GetParam();
    const Board board = board_from_diagram(c.diagram);
    const int own = c.own_point == nullptr ? -1 : point(board, c.own_point);
    // The string is looked up through A2, so a new drawing needs a black stone there that belongs
    // to the string under test.
    EXPECT_EQ(board.count_true_eyes(own, board.get_string_id(point(board, "A2"))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(BoardAnalysis, EyeCount, testing::ValuesIn(EYE_COUNT_CASES),
                         case_name<EyeCountCase>);

// ---- Linked strings ----

struct LinkCase {
    const char* name;
    Diagram diagram;
    const char* start;
    // All stones expected back, those of the start's own string included.
    std::set<std::string> group;
};

// B1 and D1 share only C1, but C1 has black on two sides and the board's edge on a third, which is
// enough to link them. The same pair on row 3 shares C3 with just two sides covered and stays
// apart. An opponent stone covers no side: with white on C4, the columns B and D have one shared
// liberty left and do not link.
const LinkCase LINK_CASES[] = {
    {"two shared liberties link",
     {". . . . . . .", ". . . . . . .", ". . . . . . .", ". X . X . . .", ". X . X . . .",
      ". . . . . . .", ". . . . . . ."},
     "B3", {"B3", "B4", "D3", "D4"}},
    {"one shared liberty with two neighbours does not",
     {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". X . X . . .",
      ". . . . . . .", ". . . . . . ."},
     "B3", {"B3"}},
    {"one shared liberty with three neighbours links",
     {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . X . . . .", ". X . X . . .",
      ". . . . . . .", ". . . . . . ."},
     "B3", {"B3", "C4", "D3"}},
    {"the edge counts as a neighbour",
     {". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .", ". . . . . . .",
      ". . . . . . .", ". X . X . . ."},
     "B1", {"B1", "D1"}},
    {"links chain on",
     {". . . . . . .", ". . . . . . .", ". . . . . . .", ". X . X . X .", ". X . X . X .",
      ". . . . . . .", ". . . . . . ."},
     "B3", {"B3", "B4", "D3", "D4", "F3", "F4"}},
    {"an opponent stone cuts a shared liberty",
     {". . . . . . .", ". . . . . . .", ". . . . . . .", ". X O X . . .", ". X . X . . .",
      ". . . . . . .", ". . . . . . ."},
     "B3", {"B3", "B4"}},
};

class LinkedGroup : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkedGroup, GathersTheLinkedStones) {
    const auto& c = GetParam();
    const Board board = board_from_diagram(c.diagram);
    const auto stones = board.linked_group_stones(point(board, c.start));
    // stone_names hides repeats, so a stone returned twice shows up only in this size.
    EXPECT_EQ(stones.size(), c.group.size()) << "every stone once";
    EXPECT_EQ(stone_names(board, stones), c.group);
    // The stones of the start's string come first.
    ASSERT_FALSE(stones.empty());
    EXPECT_EQ(board.get_string_id(stones.front()), board.get_string_id(point(board, c.start)));
}

INSTANTIATE_TEST_SUITE_P(BoardAnalysis, LinkedGroup, testing::ValuesIn(LINK_CASES),
                         case_name<LinkCase>);

TEST(LinkedStrings, ListedStringsAreNotVisitedAgain) {
    const Board board = board_from_diagram({
        ". . . . . . .",
        ". . . . . . .",
        ". . . . . . .",
        ". X . X . X .",
        ". X . X . X .",
        ". . . . . . .",
        ". . . . . . .",
    });
    // The middle string already listed blocks the way from the left string to the right one.
    std::vector<int> strings{board.get_string_id(point(board, "D3"))};
    // The list is both input and output: ids already in it count as visited, and new ones are
    // appended. D3's string is therefore not walked through, F3's string stays out of reach, and
    // only B3's own id is added.
    board.collect_linked_strings(strings, point(board, "B3"));
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[1], board.get_string_id(point(board, "B3")));
    // B4 lies in the same string as B3, which is now listed, so nothing is added.
    board.collect_linked_strings(strings, point(board, "B4"));
    EXPECT_EQ(strings.size(), 2u);
}

// ---- Neighbouring points and strings ----

TEST(AdjacentEmpties, AppendsEveryEmptyNeighbourInDirectionOrder) {
    const Board board = board_from_diagram({
        ". . . . .",
        ". . . . .",
        ". . . . .",
        ". . . . .",
        ". . . . .",
    });
    // Unlike stone_names this keeps order and repeats, which are what the test is about.
    const auto names = [&board](const std::vector<int>& points) {
        std::vector<std::string> result;
        for (int v : points) {
            result.push_back(board.vertex_to_text(v));
        }
        return result;
    };
    const auto once = board.add_adjacent_empties({point(board, "B3"), point(board, "D3")});
    // The given points come first, then the empty neighbours of each in turn: below, right, above,
    // left. C3 touches both B3 and D3 and is listed twice, so a caller that needs distinct points
    // has to remove repeats.
    EXPECT_EQ(names(once), (std::vector<std::string>{"B3", "D3", "B2", "C3", "B4", "A3", "D2", "E3",
                                                     "D4", "C3"}));
    EXPECT_TRUE(board.add_adjacent_empties({}).empty());
}

TEST(AdjacentEmpties, SkipsStones) {
    const Board board = board_from_diagram({
        ". . . . .",
        ". . O . .",
        ". . X . .",
        ". . . . .",
        ". . . . .",
    });
    std::vector<std::string> names;
    for (int v : board.add_adjacent_empties({point(board, "C3")})) {
        names.push_back(board.vertex_to_text(v));
    }
    // C3 holds a stone and is returned all the same, since the given points are passed on whatever
    // stands on them. Only neighbours are filtered, here white C4.
    EXPECT_EQ(names, (std::vector<std::string>{"C3", "C2", "D3", "B3"}));
}

TEST(WeakNeighbors, CollectsShortOfLibertyOpponentsAllAround) {
    const Board board = board_from_diagram({
        ". . . . . . .",
        ". . . . . . .",
        ". . . X . . .",
        ". . O O X . .",
        ". . X . . . .",
        "X O . O . . .",
        ". X . . . . .",
    });
    // C4-D4 (3 liberties) touches C3, B2 (2 liberties) is diagonal to it, D2 (4 liberties) is not weak.
    const auto stones = board.weak_neighbor_stones({point(board, "C3")});
    // This has to stop the test on a wrong size, because the lines below index three entries.
    ASSERT_EQ(stones.size(), 3u);
    EXPECT_EQ(board.vertex_to_text(stones[0]), "B2") << "strings come in id order";
    // The order is fixed between strings only; within C4-D4 either stone may come first.
    EXPECT_EQ(stone_names(board, {stones[1], stones[2]}), (std::set<std::string>{"C4", "D4"}));
    EXPECT_TRUE(board.weak_neighbor_stones({}).empty());
}

TEST(WeakNeighbors, EachStringOnceForAGroup) {
    const Board board = board_from_diagram({
        ". . . . .",
        ". . . . .",
        ". X X . .",
        ". O O . .",
        ". X . . .",
    });
    // B2-C2 has the liberties A2, C1 and D2, so it is weak. All three given stones touch it, yet
    // each of its stones may appear only once.
    const auto stones = board.weak_neighbor_stones({point(board, "B3"), point(board, "C3"),
                                                    point(board, "B1")});
    EXPECT_EQ(stone_names(board, stones), (std::set<std::string>{"B2", "C2"}));
    EXPECT_EQ(stones.size(), 2u);
}

TEST(CapturesString, OnlyTheLastLibertyOfAnOpponentInAtari) {
    Board board = board_from_diagram({
        ". . . . .",
        ". . . . .",
        ". . . O .",
        "X O X O .",
        ". X . . .",
    });
    const int in_atari = board.get_string_id(point(board, "B2"));
    // D2 and D3 form one string with five liberties, so white loses nothing when black fills E3.
    const int two_liberties = board.get_string_id(point(board, "D3"));
    EXPECT_TRUE(board.captures_string(point(board, "B3"), in_atari));
    EXPECT_FALSE(board.captures_string(point(board, "C3"), in_atari));
    EXPECT_FALSE(board.captures_string(point(board, "E3"), two_liberties));
    // captures_string takes no colour: the side to move decides who the opponent is. With white to
    // move, B2 is white's own string, and filling its last liberty captures nothing.
    board.set_to_move(WHITE);
    EXPECT_FALSE(board.captures_string(point(board, "B3"), in_atari)) << "own string in atari";
}


// ---- Every query on positions from random games ----

TEST(BoardAnalysis, RandomGamesAnswerWithoutChangingTheBoard) {
    // The fixed seed lets the same build repeat a failing game.
    std::mt19937 rng(20240607);
    // On size 2 every point is a corner, so edge handling is exercised by each query.
    for (int size : {2, 5, 9, 13}) {
        Board board;
        board.setup(size);
        // Captures free points again, so a game needs a limit: two moves per point, which is 50 on
        // a 5x5 board.
        for (int move = 0; move < size * size * 2; move++) {
            const int color = move % 2 == 0 ? BLACK : WHITE;
            const int vertex = random_placement(board, color, rng);
            if (vertex == PASS) {
                break;
            }
            bool captured = false;
            board.place_stone(color, vertex, captured);
            // Positions are examined after moves 0, 7, 14 and so on. Each examination asks several
            // queries at every point, so doing it after every move would cost far more time.
            if (move % 7 != 0) {
                continue;
            }
            const Board before = board;
            for (int y = 0; y < size; y++) {
                for (int x = 0; x < size; x++) {
                    const int v = board.vertex_at(x, y);
                    if (board.get_color(v) == EMPTY) {
                        for (int c : {BLACK, WHITE}) {
                            const int libs = board.liberties_after_move(c, v);
                            // is_suicide takes the point first and the colour second, the reverse
                            // of liberties_after_move. Both are passed as int, so a mix-up would
                            // still compile.
                            if (board.is_suicide(v, c)) {
                                EXPECT_EQ(libs, 0);
                            } else {
                                // The move is really played on a copy, which gives the count to
                                // compare with and leaves the board as it is for the next query.
                                Board played = board;
                                bool flag = false;
                                played.place_stone(c, v, flag);
                                EXPECT_EQ(libs, played.get_liberties(v));
                            }
                            // These results are ignored: the calls must return on whatever
                            // position comes up, and the check after the loops shows whether they
                            // altered the board. c is the chased side in the first call and the
                            // side giving atari in the second.
                            board.ladder_reads_capture(c, v, 0);
                            board.is_ladder_atari(c, v);
                            board.is_true_eye(-1, c, v);
                        }
                    } else {
                        const int id = board.get_string_id(v);
                        EXPECT_LE(board.count_true_eyes(-1, id), 2);
                        const auto group = board.linked_group_stones(v);
                        // The group contains at least the whole string of the start, so it can't
                        // be smaller than that string.
                        EXPECT_GE(static_cast<int>(group.size()), board.get_string_size(v));
                        board.weak_neighbor_stones(group);
                    }
                }
            }
            // A failure ends the test, as later moves would be played on an altered board. One
            // snapshot covers all queries at this position, so the message gives size and move but
            // not the query at fault.
            ASSERT_TRUE(unchanged(before, board)) << size << "x" << size << " move " << move;
        }
    }
}

}  // namespace
