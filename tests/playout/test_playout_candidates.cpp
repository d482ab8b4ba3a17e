// Tests of the local candidate sources of the playout policy, on small positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Board.h"
#include "playout/MoveCandidate.h"
#include "playout/PlayoutWeights.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PlayoutFixtures.h"

namespace {

// Selects which one of the four Board methods a case runs, so its expected list holds the
// candidates of that source alone.
enum class Source { ESCAPE, COUNTERATTACK, NAKADE, NEIGHBORS };

// One position with the single call made on it. The diagram already contains the stone of
// last_move, so the test plays nothing; it only names that point.
struct SourceCase {
    const char* name;
    Diagram diagram;
    int color;  // the side to play the candidates; the last move is the other colour's
    const char* last_move;
    const char* ko;  // "" for none
    Source source;
    // Order and repeats both count, because the whole vector is compared. A point reached along
    // two paths must be written twice, as B2 is in the pyramid four.
    std::vector<std::string> expected;  // "point flags" in list order
    // An escape can be offered and remembered at once: the three-stone self-atari expects C2 in
    // both lists. An escape on the ko point is expected here alone. Cases of the other three
    // sources expect this list to be empty.
    std::vector<std::string> critical;  // critical_points afterwards
};

// Keeps the order of the points and any repeats, so a comparison with the expected texts checks
// those too. An empty list gives an empty vector.
std::vector<std::string> point_texts(const Board& board, const std::vector<int>& points) {
    std::vector<std::string> texts;
    for (int p : points) {
        texts.push_back(board.vertex_to_text(p));
    }
    return texts;
}

class CandidateSourceTest : public testing::TestWithParam<SourceCase> {
protected:
    // Runs before each case, so the settings are ready before the sources and feature_product
    // compute weights.
    void SetUp() override { ensure_playout_settings(); }
};

// Builds the board, runs the one chosen source, then checks in turn the candidates, the remembered
// points, the weights and the state of the board.
TEST_P(CandidateSourceTest, OffersTheExpectedCandidates) {
    const SourceCase& c = GetParam();
    // Each case gets its own board, so a point remembered in critical_points by one case cannot
    // show up in another.
    Board board = board_from_diagram(c.diagram);
    const int last = point(board, c.last_move);
    // An empty text must not reach point(), as it names no vertex. PASS stands for "no ko point"
    // and matches no point of the board, so no candidate is held back.
    const int ko = std::string(c.ko).empty() ? PASS : point(board, c.ko);
    std::vector<MoveCandidate> list;
    switch (c.source) {
        case Source::ESCAPE:
            // In the first case white's D3 leaves the black stone on C3 with C4 as its one
            // liberty, so C4 is the escape. Making C4 the ko point empties the list and moves C4
            // to critical_points.
            board.add_escape_candidates(c.color, last, ko, list);
            break;
        case Source::COUNTERATTACK:
            // With A6 as the ko point all three A6 entries of the three-liberty case vanish and D2
            // stays, so the ko test applies to every repeat.
            board.add_counterattack_candidates(c.color, last, ko, list);
            break;
        case Source::NAKADE:
            // The same point may come back more than once: in the pyramid four, C3 touches the
            // region at both B3 and C2, and each contact gives B2.
            board.add_nakade_candidates(c.color, last, ko, list);
            break;
        case Source::NEIGHBORS:
            // The order runs row by row from the lower left. Around C3 that is B2, C2, D2, B3, D3,
            // C4, with the occupied B4 and D4 left out; in the corner at A1 only three points
            // remain.
            board.add_neighbor_candidates(c.color, last, ko, list);
            break;
    }
    EXPECT_EQ(candidate_texts(board, list), c.expected);
    EXPECT_EQ(point_texts(board, board.critical_points), c.critical);
    for (const MoveCandidate& candidate : list) {
        // The weight must be the product for exactly the flags the candidate carries. The
        // comparison allows a few units of float rounding, since the factors may be multiplied in
        // another order.
        EXPECT_FLOAT_EQ(candidate.weight, feature_product(candidate.flags)) << candidate_text(board, candidate);
    }
    // Looking for candidates must leave the board consistent, whatever the source examined on the
    // way.
    EXPECT_TRUE(board_invariants_hold(board));
}

const std::vector<SourceCase> SOURCE_CASES = {
    {"EscapeOfOneStoneIntoThreeEmptyPoints",
     {". . . . .",
      ". . . . .",
      ". O X O .",
      ". . O . .",
      ". . . . ."},
     BLACK, "D3", "", Source::ESCAPE, {"C4 4400"}, {}},
    {"EscapeOnTheKoPointIsLeftForTheOpponent",
     {". . . . .",
      ". . . . .",
      ". O X O .",
      ". . O . .",
      ". . . . ."},
     BLACK, "D3", "C4", Source::ESCAPE, {}, {"C4"}},
    {"EscapeOfTwoStonesIntoTwoEmptyPoints",
     {". . . . .",
      ". . . O .",
      ". O X X O",
      ". . O O .",
      ". . . . ."},
     BLACK, "D4", "", Source::ESCAPE, {"C4 2800"}, {}},
    {"SelfAtariEscapeOfThreeStonesIsRemembered",
     {". . . . .",
      ". O O O .",
      "O X X X O",
      ". O . O .",
      ". . . . ."},
     BLACK, "D4", "", Source::ESCAPE, {"C2 1000"}, {"C2"}},
    {"SavingCaptureBesideTheEscape",
     {". . . . .",
      ". X O . .",
      ". O X O .",
      ". X . O .",
      ". . . . ."},
     BLACK, "C4", "", Source::ESCAPE, {"C2 400", "A3 18400"}, {}},
    {"SelfAtariEscapeWithoutCaptureIsRemembered",
     {". . . . .",
      ". . . . .",
      "O . . . .",
      ". O . . .",
      "X O . . ."},
     BLACK, "B1", "", Source::ESCAPE, {"A2 400"}, {"A2"}},
    {"WhiteEscapesToo",
     {". . . . .",
      ". . . . .",
      ". X O X .",
      ". . X . .",
      ". . . . ."},
     WHITE, "D3", "", Source::ESCAPE, {"C4 4400"}, {}},
    {"NoStringInAtariNoEscape",
     {". . . . .",
      ". . . . .",
      ". O X . .",
      ". . O . .",
      ". . . . ."},
     BLACK, "C2", "", Source::ESCAPE, {}, {}},
    {"NakadeOfAStraightThree",
     {". . . . .",
      ". . . . .",
      "O O O O .",
      ". . . O .",
      "O O O O ."},
     BLACK, "D2", "", Source::NAKADE, {"B2 2"}, {}},
    {"NakadeRegionTouchingTheSideToMoveHasNoVitalPoint",
     {". . . . .",
      ". . . . .",
      "O O O O .",
      "X . . O .",
      "O O O O ."},
     BLACK, "D2", "", Source::NAKADE, {}, {}},
    {"NakadeVitalPointOnTheKoPointIsNotOffered",
     {". . . . .",
      ". . . . .",
      "O O O O .",
      ". . . O .",
      "O O O O ."},
     BLACK, "D2", "B2", Source::NAKADE, {}, {}},
    {"NakadeOfAPyramidFour",
     {". . . . . .",
      ". . . . . .",
      "O O O O . .",
      "O . O O . .",
      ". . . O . .",
      "O O O O . ."},
     BLACK, "C3", "", Source::NAKADE, {"B2 2", "B2 2"}, {}},  // reached from both sides of C3
    {"NakadeOfAStraightFourHasNoVitalPoint",
     {". . . . . .",
      ". . . . . .",
      ". . . . . .",
      ". . . . . .",
      "O O O O O .",
      ". . . . O ."},
     BLACK, "E1", "", Source::NAKADE, {}, {}},
    {"NakadeOfABentFourInTheCorner",
     {". . . . . .",
      ". . . . . .",
      ". . . . . .",
      "O O . . . .",
      ". O O O . .",
      ". . . O . ."},
     BLACK, "D1", "", Source::NAKADE, {"B1 2"}, {}},
    {"NakadeOfABulkyFive",
     {". . . . . .",
      ". . . . . .",
      "O O O O . .",
      ". . O O . .",
      ". . . O . .",
      "O O O O . ."},
     BLACK, "D2", "", Source::NAKADE, {"B2 2"}, {}},
    // In the corner block of two by three the vital point is the middle point off the edge.
    {"NakadeOfABlockOfSixInTheCorner",
     {". . . . . .",
      ". . . . . .",
      ". . . . . .",
      "O O O O . .",
      ". . . O . .",
      ". . . O . ."},
     BLACK, "D2", "", Source::NAKADE, {"B2 2"}, {}},
    {"NakadeOfARegionOfSevenHasNoVitalPoint",
     {". . . . . .",
      "O O O O O .",
      ". . . . O .",
      ". . . O O .",
      "O O O O . .",
      ". . . . . ."},
     BLACK, "D3", "", Source::NAKADE, {}, {}},
    // B1-C1-C2 (liberties A1, D2) cannot gain liberties; of the white strings beside it, A2-B2
    // can (through A3 to A4-A5), D1-E1-E2 and C3-F4 cannot: each offers its liberty E3, not D2,
    // which black's string shares.
    {"CounterattackOfAStringWithTwoLiberties",
     {". X . X O .",
      "O X . X X X",
      "O X X O O O",
      ". X O O . X",
      "O O X . O X",
      ". X X O O X"},
     BLACK, "D1", "", Source::COUNTERATTACK, {"E3 100000", "E3 100000"}, {}},
    // E4-F4-E5-E6 (liberties F3, F5, F6) cannot gain liberties; walking its circle (E5, F4, E4,
    // E6) the white string on the left is met three times and offers A6 each time (C6 is a
    // suicide in its shape), E2-E3-F2 once, offering D2 (F3 is black's own liberty).
    {"CounterattackOfAStringWithThreeLiberties",
     {". O . O X .",
      "X O O O X .",
      "X X O O X X",
      "X X X X O .",
      "X . X . O O",
      "X . X X X X"},
     BLACK, "E3", "", Source::COUNTERATTACK, {"A6 200000", "D2 200000", "A6 200000", "A6 200000"}, {}},
    {"CounterattackSkipsTheKoPoint",
     {". O . O X .",
      "X O O O X .",
      "X X O O X X",
      "X X X X O .",
      "X . X . O O",
      "X . X X X X"},
     BLACK, "E3", "A6", Source::COUNTERATTACK, {"D2 200000"}, {}},
    {"NoCounterattackForAStringThatCanGainLiberties",
     {". . . . . .",
      ". . . . . .",
      ". . . . . .",
      ". . O . . .",
      ". O X O . .",
      ". . . . . ."},
     BLACK, "C3", "", Source::COUNTERATTACK, {}, {}},
    {"NeighboursOfTheLastMove",
     {". . . . .",
      ". X . O .",
      ". . O . .",
      ". . . . .",
      ". . . . ."},
     BLACK, "C3", "", Source::NEIGHBORS, {"B2 4", "C2 4", "D2 4", "B3 4", "D3 4", "C4 4"}, {}},
    {"NeighboursSkipTheKoPoint",
     {". . . . .",
      ". X . O .",
      ". . O . .",
      ". . . . .",
      ". . . . ."},
     BLACK, "C3", "D2", Source::NEIGHBORS, {"B2 4", "C2 4", "B3 4", "D3 4", "C4 4"}, {}},
    {"NeighboursSkipASuicideInTheOpponentsShape",
     {". . . . .",
      ". . O . .",
      ". O . O .",
      ". . O . .",
      ". . . . ."},
     BLACK, "D3", "", Source::NEIGHBORS, {"D2 4", "E2 4", "E3 4", "D4 4", "E4 4"}, {}},
    {"NeighboursOfferACaptureInTheOpponentsShape",
     {". . . . .",
      ". X O X .",
      "X O . O .",
      ". X O X .",
      ". . . . ."},
     BLACK, "D3", "", Source::NEIGHBORS, {"E2 4", "C3 4", "E3 4", "E4 4"}, {}},
    {"NeighboursOnTheEdge",
     {". . . . .",
      ". . . . .",
      ". . . . .",
      ". . . . .",
      "O . . . ."},
     BLACK, "A1", "", Source::NEIGHBORS, {"B1 4", "A2 4", "B2 4"}, {}},
};

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Positions, CandidateSourceTest, testing::ValuesIn(SOURCE_CASES),
                         [](const testing::TestParamInfo<SourceCase>& param_info) { return std::string(param_info.param.name); });

// Covers the follow-up to a remembered point: a side asks whether playing there takes an opponent
// string in atari beside it.
TEST(CaptureCandidate, TakesTheStringInAtariNextToTheRememberedPoint) {
    ensure_playout_settings();
    struct Case {
        Diagram diagram;
        int color;
        const char* point;
        std::vector<std::string> expected;
    };
    // The flags differ with the size of the capture: one stone gives 10000, two give 20000 and
    // three give 40000. The last diagram is the one where the escape source remembers A2; here
    // white plays A2 and takes A1.
    const std::vector<Case> cases = {
        {{". . . . .", ". . . . .", ". X O X .", ". . X . .", ". . . . ."}, BLACK, "C4", {"C4 10000"}},
        {{". . X . .", ". X O O X", ". . X X .", ". . . . .", ". . . . ."}, BLACK, "D5", {"D5 20000"}},
        {{". . . . .", ". . . . .", "X X X . .", "O O O X .", ". X X X ."}, BLACK, "A1", {"A1 40000"}},
        // Nothing to take: no opponent neighbour, an opponent string with two liberties, an
        // occupied point.
        {{". . . . .", ". . . . .", ". X O X .", ". . X . .", ". . . . ."}, BLACK, "D4", {}},
        {{". . . . .", ". . . . .", ". X O . .", ". . X . .", ". . . . ."}, BLACK, "C4", {}},
        {{". . . . .", ". . . . .", ". X O X .", ". . X . .", ". . . . ."}, BLACK, "C3", {}},
        // The saved escape of a self-atari: the opponent is offered its capture.
        {{". . . . .", ". . . . .", "O . . . .", ". O . . .", "X O . . ."}, WHITE, "A2", {"A2 10000"}},
    };
    for (const Case& c : cases) {
        const Board board = board_from_diagram(c.diagram);
        // A new list for each case, since the comparison covers its whole content.
        std::vector<MoveCandidate> list;
        board.add_capture_candidate(c.color, point(board, c.point), list);
        EXPECT_EQ(candidate_texts(board, list), c.expected) << c.point;
    }
}

// Here B3 is a white stone with A3 as its only liberty, and C3 is a black stone with C2 as its
// only liberty. Each can be saved by capturing the other.
TEST(SavingCaptures, ReportAStringInAtariEvenWhenOnlyTheKoPointTakesIt) {
    ensure_playout_settings();
    const Board board = board_from_diagram({
        ". . . . .",
        ". X O . .",
        ". O X O .",
        ". X . O .",
        ". . . . .",
    });
    std::vector<MoveCandidate> list;
    // The result tells whether a string in atari was found, not whether a candidate was added.
    // With A3 as the ko point it is true while the list stays empty.
    EXPECT_TRUE(board.add_saving_captures(point(board, "C3"), point(board, "A3"), list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(board.add_saving_captures(point(board, "C3"), PASS, list));
    EXPECT_EQ(candidate_texts(board, list), std::vector<std::string>{"A3 18400"});
    // The list still holds A3 from the call before, which would spoil the next comparison.
    list.clear();
    // The white stone in atari is saved by taking the black stone in atari beside it.
    EXPECT_TRUE(board.add_saving_captures(point(board, "B3"), PASS, list));
    // No colour is passed in: the side follows from the stone at the given point, so asking for
    // white's B3 offers the capture of C3 at C2.
    EXPECT_EQ(candidate_texts(board, list), std::vector<std::string>{"C2 18400"});

    // No opponent string in atari beside the string: nothing found.
    const Board quiet = board_from_diagram({
        ". . . . .",
        ". . . . .",
        ". O X O .",
        ". . O . .",
        ". . . . .",
    });
    list.clear();
    // The white stones B3, D3 and C2 have three liberties each, so the result is false although C3
    // itself is in atari.
    EXPECT_FALSE(quiet.add_saving_captures(point(quiet, "C3"), PASS, list));
    EXPECT_TRUE(list.empty());
}

TEST(CanGainLiberties, TellsStringsThatCanEscapeFromThoseThatCannot) {
    struct Case {
        Diagram diagram;
        const char* stone;
        bool expected;
        // The number of liberties handed back through the list, expected in full even when the
        // answer is false.
        int liberties;
    };
    // The last two diagrams differ only in the colour of C1. A2-B2 has the liberties A1 and B1 in
    // both; a black C1 beside B1 brings in D1, while a white one closes the way.
    const std::vector<Case> cases = {
        // An empty point beyond the liberties.
        {{". . . . .", ". . . . .", ". O X O .", ". . O . .", ". . . . ."}, "C3", true, 1},
        // Both liberties lead nowhere.
        {{". . . . .", ". . . . .", "O O . . .", "X X O . .", ". . O . ."}, "A2", false, 2},
        // A liberty touches an own string with more liberties.
        {{". . . . .", ". . . . .", "O O . . .", "X X O . .", ". . X . ."}, "A2", true, 2},
    };
    for (const Case& c : cases) {
        const Board board = board_from_diagram(c.diagram);
        // Filled by the call below, so its size may be read only after that call. A fresh list
        // keeps the count to this case.
        PointList liberties;
        EXPECT_EQ(board.can_gain_liberties(point(board, c.stone), liberties), c.expected) << c.stone;
        EXPECT_EQ(liberties.size(), c.liberties) << c.stone;
    }
}

// A string is listed once for each contact, not once overall. The counterattack cases rely on the
// same repeats when one liberty is offered several times.
TEST(AdjacentOpponentStrings, ListsOneIdPerContactInCircleOrder) {
    const Board board = board_from_diagram({
        ". . . . .",
        ". O O . .",
        "O X X . .",
        ". O O . .",
        ". . . . .",
    });
    const int lower = board.get_string_id(point(board, "B2"));
    const int upper = board.get_string_id(point(board, "B4"));
    const int left = board.get_string_id(point(board, "A3"));
    const int start = point(board, "B3");
    // The expected order holds only if the circle goes from B3 to C3, so the test stops here if
    // the stones are linked otherwise.
    ASSERT_EQ(board.next_stone[start], point(board, "C3"));
    // Copies the contacts into a vector so they can be compared with the expected ids, repeats
    // included.
    const auto ids = [&](int max_liberties) {
        const Board::StringContacts contacts = board.adjacent_opponent_strings(start, max_liberties);
        return std::vector<int>(contacts.begin(), contacts.end());
    };
    // B3 touches B2, B4 and A3; C3 touches C2 and C4.
    EXPECT_EQ(ids(4), (std::vector<int>{lower, upper, left, lower, upper}));
    // The limit is inclusive. A3 has the two liberties A2 and A4 and passes a limit of 2, while
    // the strings on B2 and B4 have four each and drop out. At a limit of 1 nothing is left.
    EXPECT_EQ(ids(2), std::vector<int>{left});
    EXPECT_EQ(ids(1), std::vector<int>{});
}

}  // namespace
