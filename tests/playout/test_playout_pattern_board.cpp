// Tests of the board's pattern codes and of the weighing of playout candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "board/Board.h"
#include "playout/MoveCandidate.h"
#include "playout/PlayoutCode.h"
#include "playout/PlayoutPatternData.h"
#include "playout/PlayoutPatternTable.h"
#include "playout/PlayoutWeights.h"
#include "tests/board/BoardFixtures.h"
#include "tests/playout/PatternTableAccess.h"
#include "tests/playout/PatternWindow.h"

namespace {

using namespace playout_code;

// Checks how a board turns the surroundings of a point into a raw code, how that code is reduced
// to a canonical one, and how a candidate move gets its pattern, flags and weight from them. The
// low 16 bits of a raw code hold two bits for each of the eight surrounding squares, and the eight
// bits above them, cut out here, hold two bits of liberty class for each orthogonal neighbour.
// Positions are written as text diagrams, made into boards, and compared with codes written by
// hand, with symmetric or colour-swapped boards, or with the pattern lists. The weighing tests
// recompute the expected weight from the shared weight arrays.
std::uint8_t classes_of(std::uint32_t raw) {
    return static_cast<std::uint8_t>(raw >> 16);
}

// The diagram's rows without blanks.
Diagram compact(const Diagram& diagram) {
    // Without the blanks the character at index x of a row is the square in column x; in a spaced
    // row such as "X O . . X" it would be at index 2x.
    Diagram result;
    for (const auto& row : diagram) {
        std::string line;
        for (char c : row) {
            if (c != ' ') {
                line += c;
            }
        }
        result.push_back(line);
    }
    return result;
}

// The diagram seen through one of the eight symmetries of the square board (bit 0 mirrors the
// columns, bit 1 the rows, bit 2 exchanges rows and columns), and where point (x, y) goes.
struct Symmetry {
    int code;
    int size;
    // The exchange of rows and columns comes first and the mirrors act on its result, so a code
    // names one symmetry only with this order. With code 5 and size 5, point (1, 0) becomes (0, 1)
    // and then, with the columns mirrored, (4, 1). The swap changes only the local copies of x and
    // y.
    void map(int x, int y, int& tx, int& ty) const {
        if (code & 4) {
            std::swap(x, y);
        }
        tx = (code & 1) ? size - 1 - x : x;
        ty = (code & 2) ? size - 1 - y : y;
    }
    // Moves every square of a size x size diagram to where map() sends it. The map is one to one,
    // so each '.' of the prepared result is overwritten exactly once. The tests look up the turned
    // points with the same map(), which keeps diagram and coordinates in step.
    Diagram apply(const Diagram& diagram) const {
        const Diagram rows = compact(diagram);
        Diagram result(static_cast<std::size_t>(size), std::string(static_cast<std::size_t>(size), '.'));
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int tx = 0;
                int ty = 0;
                map(x, y, tx, ty);
                // Row 0 of a diagram is the top row.
                result[static_cast<std::size_t>(size - 1 - ty)][static_cast<std::size_t>(tx)] =
                    rows[static_cast<std::size_t>(size - 1 - y)][static_cast<std::size_t>(x)];
            }
        }
        return result;
    }
};

// A test name from the case's description.
template <typename Case>
std::string describe(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest accepts only letters, digits and underscores in a parameter name and needs each
    // name to be unique within the suite. Two descriptions that differ only in punctuation would
    // therefore clash.
    std::string name;
    for (const char* c = info.param.what; *c; ++c) {
        // The cast is needed because isalnum is undefined for a negative char value.
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

// ---- Raw codes read from the board ----

struct RawCodeCase {
    const char* what;
    Diagram diagram;
    const char* point;
    // Eight squares and the centre, top row first; X and O are stones, '.' is empty and # is off
    // the board.
    const char* window;   // as in code_from_window
    // A class is the string's liberty count less one, capped at 3, so 0 means atari. Empty and
    // border squares have class 3.
    const char* classes;  // below, left, right, above
};

class PlayoutRawCode : public ::testing::TestWithParam<RawCodeCase> {};

// The raw code keeps the colours as they stand on the board and does no turning, so it can be
// compared with the hand-written window directly.
TEST_P(PlayoutRawCode, ReadsTheWindowAndTheLibertyClasses) {
    const RawCodeCase& c = GetParam();
    const Board board = board_from_diagram(c.diagram);
    EXPECT_EQ(board.playout_raw_code(point(board, c.point)), code_from_window(c.window, c.classes)) << c.what;
}

const Diagram EMPTY_5 = {
    ". . . . .",
    ". . . . .",
    ". . . . .",
    ". . . . .",
    ". . . . .",
};

// In the case with three and four liberties, the white stone left of C3 has a black stone above it
// and three free neighbours, hence class 2, while the black stone below C3 has four, hence class
// 3. In the last case the string A2-B2 has the liberties B1 and C2, hence class 1, although only
// one of its stones lies in the window.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PlayoutRawCode,
    ::testing::Values(
        RawCodeCase{"centre of the empty board", EMPTY_5, "C3", "... ... ...", "3333"},
        RawCodeCase{"lower left corner", EMPTY_5, "A1", "#.. #.. ###", "3333"},
        RawCodeCase{"upper right corner", EMPTY_5, "E5", "### ..# ..#", "3333"},
        RawCodeCase{"bottom edge", EMPTY_5, "C1", "... ... ###", "3333"},
        RawCodeCase{"left edge", EMPTY_5, "A3", "#.. #.. #..", "3333"},
        RawCodeCase{"stones with three and four liberties",
                    {
                        ". . . . .",
                        ". X O . .",
                        ". O . X .",
                        ". . X . .",
                        ". . . . .",
                    },
                    "C3", "XO. O.X .X.", "3232"},
        RawCodeCase{"a string in atari in the corner",
                    {
                        ". . . .",
                        ". . . .",
                        "O . . .",
                        "X . . .",
                    },
                    "B1", "O.. X.. ###", "3033"},
        RawCodeCase{"a two-stone string with two liberties on the edge",
                    {
                        ". . . . .",
                        ". . . . .",
                        "O O . . .",
                        "X X . . .",
                        "O . . . .",
                    },
                    "C2", "O.. X.. ...", "3133"}),
    describe<RawCodeCase>);

// ---- Canonical codes ----

const Diagram MIXED_5 = {
    "X O . . X",
    ". X O . .",
    "O . . X O",
    ". X O . .",
    "X . . O .",
};

// Compares each empty point with its image on the turned board and with the same point on the
// colour-swapped board. MIXED_5 has no symmetry of its own, so a wrong turn does not go unnoticed
// by landing on an equal position.
TEST(PlayoutPatternCode, IsTheSameUnderTheBoardSymmetriesAndTheColourSwap) {
    const Board board = board_from_diagram(MIXED_5);
    const Board swapped = board_from_diagram(colours_swapped(MIXED_5));
    for (int s = 0; s < 8; ++s) {
        const Symmetry symmetry{s, 5};
        const Board turned = board_from_diagram(symmetry.apply(MIXED_5));
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                const int v = board.vertex_at(x, y);
                if (board.get_color(v) != EMPTY) {
                    continue;
                }
                int tx = 0;
                int ty = 0;
                symmetry.map(x, y, tx, ty);
                const int tv = turned.vertex_at(tx, ty);
                const std::uint32_t raw = board.playout_raw_code(v);
                const std::uint32_t turned_raw = turned.playout_raw_code(tv);
                for (bool flip : {false, true}) {
                    // The classes are taken from each board's own raw code, because turning the
                    // board also changes which neighbour is below, left, right or above.
                    const std::uint32_t expected = board.playout_pattern_code(v, classes_of(raw), flip);
                    EXPECT_EQ(turned.playout_pattern_code(tv, classes_of(turned_raw), flip), expected)
                        << "symmetry " << s << " at " << board.vertex_to_text(v);
                    // Exchanging the stones and the side to move together leaves the position the
                    // same from the mover's view, so the flag is inverted here. The vertex stays v
                    // because the swap moves no stone.
                    EXPECT_EQ(swapped.playout_pattern_code(v, classes_of(swapped.playout_raw_code(v)), !flip), expected)
                        << board.vertex_to_text(v);
                }
            }
        }
    }
}

TEST(PlayoutPatternCode, ReadsOnlyTheEightSquaresAndTheGivenClasses) {
    // The stones of the position have their own liberties; the classes passed in are used.
    const Board board = board_from_diagram({
        ". . .",
        "X . O",
        ". . .",
    });
    const int centre = board.vertex_at(1, 1);
    // Each of the two stones really has three liberties, which would be class 2. Passing 0xff and
    // then 0x00 shows that the given classes enter the code and the board's own liberties do not.
    EXPECT_EQ(board.playout_pattern_code(centre, 0xff, false),
              canonical_code(code_from_window("... X.O ...", "3333") & 0xffff, 0xff, false));
    EXPECT_EQ(board.playout_pattern_code(centre, 0x00, false),
              canonical_code(code_from_window("... X.O ...", "0000") & 0xffff, 0x00, false));
}

// The construction reads each listed code from a 3x3 board whose squares around the centre
// (vertex 12) hold the code's colours; the table must agree with that reading.
TEST(PlayoutPatternTable, AgreesWithTheCodesReadFromAThreeByThreeBoard) {
    const PlayoutPatternTable& table = pattern_table_for_tests();
    Board board;
    board.setup(3);
    // The loop below uses the literal 12 as the centre, so the test stops here if the vertex
    // numbering differs.
    ASSERT_EQ(board.vertex_at(1, 1), 12);
    for (std::uint32_t raw : playout_raw_codes) {
        // The colours are written straight into the squares, without updating liberties or
        // strings. That is enough because the pattern code takes its classes as an argument. All
        // eight squares are rewritten for each code, so nothing remains from the one before.
        for (int k = 0; k < WINDOW_SQUARES; ++k) {
            board.square[static_cast<std::size_t>(12 + board.extra_dirs[static_cast<std::size_t>(k)])] =
                static_cast<int8_t>(colour_at(raw, k));
        }
        for (int colour : {BLACK, WHITE}) {
            const std::uint32_t canonical = board.playout_pattern_code(12, classes_of(raw), colour == WHITE);
            // The index in the ascending list is the pattern number. A canonical code that is not
            // in the list is expected to read as pattern 0, just like code 0 itself.
            const auto it = std::lower_bound(playout_pattern_codes.begin(), playout_pattern_codes.end(), canonical);
            const int expected = (it != playout_pattern_codes.end() && *it == canonical)
                                     ? static_cast<int>(it - playout_pattern_codes.begin())
                                     : 0;
            ASSERT_EQ(table.index_of(raw, colour), expected) << std::hex << raw;
        }
    }
}

// ---- Weighing a candidate ----

constexpr float START_WEIGHT = 2.5f;

struct WeighCase {
    const char* what;
    Diagram diagram;
    const char* point;
    int color;
    std::uint32_t flags;                     // the candidate's flags before weighing
    std::vector<std::uint32_t> added_flags;  // in the order their factors apply
};

// Weighs the case's candidate and checks pattern, flags and weight, and that the board is
// left as it was.
void check_weighing(const Diagram& diagram, const char* point_name, int color, std::uint32_t flags,
                    const std::vector<std::uint32_t>& added_flags) {
    const PlayoutPatternTable& table = pattern_table_for_tests();
    const Board board = board_from_diagram(diagram);
    const Board before = board;
    const int vertex = point(board, point_name);
    // The pattern starts at -1, which is no valid index, so a call that left it unset would fail
    // the check below.
    MoveCandidate candidate{vertex, flags, -1, START_WEIGHT};
    board.weigh_candidate(candidate, vertex, color, table);

    const int pattern = table.index_of(board.playout_raw_code(vertex), color);
    float weight = START_WEIGHT * playout_pattern_weights[static_cast<std::size_t>(pattern)];
    std::uint32_t expected_flags = flags;
    // Only the added flags bring a factor. Flags that the candidate already carries, such as
    // NEAR_LAST_MOVE, must stay set but do not change the weight here.
    for (std::uint32_t flag : added_flags) {
        weight *= playout_feature_weights[static_cast<std::size_t>(CandidateFlag::feature_of(flag))];
        expected_flags |= flag;
    }
    EXPECT_EQ(candidate.vertex, vertex);
    EXPECT_EQ(candidate.pattern, pattern);
    EXPECT_EQ(candidate.flags, expected_flags) << std::hex << candidate.flags;
    // The comparison is exact. Float products depend on the order of the factors, so the flags of
    // a case must be listed in the order in which the board multiplies.
    EXPECT_EQ(candidate.weight, weight);
    EXPECT_TRUE(board.square == before.square && board.liberties == before.liberties
                && board.neighbors == before.neighbors && board.string_id == before.string_id);
}

class WeighCandidate : public ::testing::TestWithParam<WeighCase> {};

TEST_P(WeighCandidate, SetsPatternFlagsAndWeight) {
    const WeighCase& c = GetParam();
    check_weighing(c.diagram, c.point, c.color, c.flags, c.added_flags);
}

TEST_P(WeighCandidate, GivesTheSameForTheOtherColour) {
    const WeighCase& c = GetParam();
    // The negation exchanges the sides because the colours are 0 and 1. The flags stay as they
    // are, since they describe the move from the mover's side.
    check_weighing(colours_swapped(c.diagram), c.point, !c.color, c.flags, c.added_flags);
}

using namespace CandidateFlag;

// A self atari leaves the new string one liberty, and a weak string here has two before the move.
// At A2, next to the white five with liberties A2 and B2, Black keeps only B2; the white stone on
// A1 also has two liberties, yet only the flag for the larger string is expected. At B2 the black
// six have the liberties A1 and B2 and keep A1. NEAR_LAST_MOVE and the SAVES flags each add a
// further flag to a self atari, but none to a suicide.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, WeighCandidate,
    ::testing::Values(
        WeighCase{"no self atari", EMPTY_5, "C3", BLACK, NEAR_LAST_MOVE | SAVES_1, {}},
        WeighCase{"self atari next to no weak string",
                  {
                      ". . . . .",
                      ". . . . .",
                      ". O . . .",
                      "O . O . .",
                      ". . . . .",
                  },
                  "B2", BLACK, RANDOM, {SELF_ATARI_NO_WEAK_STRING}},
        WeighCase{"self atari near the last move while escaping",
                  {
                      ". . . . .",
                      ". . . . .",
                      ". O . . .",
                      "O . O . .",
                      ". . . . .",
                  },
                  "B2", BLACK, NEAR_LAST_MOVE | SAVES_2,
                  {SELF_ATARI_NO_WEAK_STRING, NEAR_LAST_MOVE_SELF_ATARI, ESCAPE_SELF_ATARI}},
        WeighCase{"self atari next to an opponent stone with two liberties",
                  {
                      ". . . . .",
                      ". . . . .",
                      "X . . . .",
                      "O . . . .",
                      ". . . . .",
                  },
                  "A1", BLACK, NEAR_LAST_MOVE, {SELF_ATARI_OPPONENT_WEAK_1_TO_4, NEAR_LAST_MOVE_SELF_ATARI}},
        WeighCase{"self atari next to an opponent string of five with two liberties",
                  {
                      ". . . . .",
                      "X X X X X",
                      "O O O O O",
                      ". . X X X",
                      "O . . . .",
                  },
                  "A2", BLACK, SAVES_3_PLUS, {SELF_ATARI_OPPONENT_WEAK_5_PLUS, ESCAPE_SELF_ATARI}},
        WeighCase{"self atari of an own string of six",
                  {
                      ". . . . .",
                      "O O O O O",
                      "X X X X X",
                      "X . O O O",
                      ". O . . .",
                  },
                  "B2", BLACK, NEAR_LAST_MOVE, {SELF_ATARI_OWN_WEAK_6_PLUS, NEAR_LAST_MOVE_SELF_ATARI}},
        WeighCase{"suicide gets the suicide flag only",
                  {
                      ". . . . .",
                      ". X O . .",
                      ". O . O .",
                      ". . O . .",
                      ". . . . .",
                  },
                  "C3", BLACK, NEAR_LAST_MOVE | SAVES_1, {SUICIDE}},
        WeighCase{"capture is no self atari",
                  {
                      ". . . . .",
                      ". . . . .",
                      ". X . . .",
                      "X O X . .",
                      ". . . . .",
                  },
                  "B1", BLACK, CAPTURES_1, {}}),
    describe<WeighCase>);

TEST(WeighCandidate, TheEmptyNeighbourhoodReadsPattern23515ForEitherColour) {
    const PlayoutPatternTable& table = pattern_table_for_tests();
    const Board board = board_from_diagram(EMPTY_5);
    for (int color : {BLACK, WHITE}) {
        // With a starting weight of 1 the result is the pattern's weight itself. Empty squares
        // look the same after a colour swap, so both sides must read the same pattern.
        MoveCandidate candidate{point(board, "C3"), RANDOM, -1, 1.0f};
        board.weigh_candidate(candidate, candidate.vertex, color, table);
        EXPECT_EQ(candidate.pattern, 23515);
        EXPECT_EQ(candidate.weight, playout_pattern_weights[23515]);
    }
}

TEST(WeighCandidate, AnEyeFillThatCapturesNothingReadsPatternZero) {
    const PlayoutPatternTable& table = pattern_table_for_tests();
    const Board board = board_from_diagram({
        ". . . . .",
        ". X O . .",
        ". O . O .",
        ". . O . .",
        ". . . . .",
    });
    const int vertex = point(board, "C3");
    MoveCandidate candidate{vertex, NEAR_LAST_MOVE, -1, 1.0f};
    board.weigh_candidate(candidate, vertex, BLACK, table);
    EXPECT_EQ(candidate.pattern, 0);
    EXPECT_EQ(candidate.flags, NEAR_LAST_MOVE | SUICIDE);
    // The indices are written out, so this also pins the suicide factor to feature 19
    // independently of feature_of(), which check_weighing() relies on.
    EXPECT_EQ(candidate.weight, playout_pattern_weights[0] * playout_feature_weights[19]);
    // White, to whom the point is an own eye with a black stone on a diagonal, has a pattern.
    MoveCandidate own{vertex, NEAR_LAST_MOVE, -1, 1.0f};
    board.weigh_candidate(own, vertex, WHITE, table);
    EXPECT_GT(own.pattern, 0);
    EXPECT_EQ(own.flags, NEAR_LAST_MOVE);
}

}  // namespace
