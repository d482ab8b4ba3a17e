#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/Board.h"
#include "tests/board/BoardFixtures.h"

namespace {

// The diagram seen under one of the eight symmetries: s & 1 mirrors the rows, s & 2 the columns,
// s & 4 exchanges rows and columns.
Diagram transformed(const Diagram& diagram, int s) {
    const int size = diagram_size(diagram);
    std::vector<std::string> cells(static_cast<std::size_t>(size));
    for (int row = 0; row < size; row++) {
        for (char c : diagram[row]) {
            if (c != ' ') {
                cells[row] += c;
            }
        }
    }
    Diagram result(static_cast<std::size_t>(size), std::string(static_cast<std::size_t>(size), '.'));
    for (int row = 0; row < size; row++) {
        for (int col = 0; col < size; col++) {
            int r = row;
            int c = col;
            if (s & 4) {
                std::swap(r, c);
            }
            if (s & 1) {
                r = size - 1 - r;
            }
            if (s & 2) {
                c = size - 1 - c;
            }
            result[r][c] = cells[row][col];
        }
    }
    return result;
}

// The point (x, y) moved by the same symmetry as transformed().
std::pair<int, int> transformed_point(int size, int x, int y, int s) {
    int row = size - 1 - y;
    int col = x;
    if (s & 4) {
        std::swap(row, col);
    }
    if (s & 1) {
        row = size - 1 - row;
    }
    if (s & 2) {
        col = size - 1 - col;
    }
    return {col, size - 1 - row};
}

// A random position: each point black, white or empty, kept only when placing it captured
// nothing (so that every image of it holds the same stones).
Diagram random_diagram(int size, std::mt19937& rng) {
    while (true) {
        Diagram diagram(static_cast<std::size_t>(size), std::string(static_cast<std::size_t>(size), '.'));
        int stones = 0;
        for (auto& row : diagram) {
            for (char& c : row) {
                const unsigned roll = rng() % 5;
                c = roll == 0 ? 'X' : roll == 1 ? 'O' : '.';
                stones += c != '.';
            }
        }
        const Board board = board_from_diagram(diagram);
        if (board.total_stones[BLACK] + board.total_stones[WHITE] == stones) {
            return diagram;
        }
    }
}

}  // namespace

TEST(PriorPatternKey, EmptySurroundingsAndTheEdges) {
    Board board;
    board.setup(19);
    EXPECT_EQ(board.prior_pattern_key(point(board, "K10"), false), 0xaaaaaa);
    EXPECT_EQ(board.prior_pattern_key(point(board, "K10"), true), 0xaaaaaa);
    // First line: the three squares beyond the edge and the one beyond them are BORDER.
    for (const char* first_line : {"K1", "A10", "K19", "T10"}) {
        EXPECT_EQ(board.prior_pattern_key(point(board, first_line), false), 0xaaaaff) << first_line;
    }
    // Second line: only the distance-2 point beyond the edge is BORDER.
    for (const char* second_line : {"K2", "B10", "K18", "S10"}) {
        EXPECT_EQ(board.prior_pattern_key(point(board, second_line), false), 0xaaaaab) << second_line;
    }
}

TEST(PriorPatternKey, CornersAgreeUnderSymmetry) {
    Board board;
    board.setup(9);
    const int corner = board.prior_pattern_key(point(board, "A1"), false);
    for (const char* other : {"A9", "J1", "J9"}) {
        EXPECT_EQ(board.prior_pattern_key(point(board, other), false), corner) << other;
    }
    EXPECT_NE(corner, board.prior_pattern_key(point(board, "A5"), false));
    // On a 2x2 board every point is a corner, and nothing beyond the padded board is read.
    Board tiny;
    tiny.setup(2);
    const int tiny_corner = tiny.prior_pattern_key(tiny.vertex_at(0, 0), false);
    for (int x = 0; x < 2; x++) {
        for (int y = 0; y < 2; y++) {
            EXPECT_EQ(tiny.prior_pattern_key(tiny.vertex_at(x, y), false), tiny_corner);
        }
    }
}

struct KeyCase {
    const char* name;
    Diagram diagram;
    bool flip;
    int expected;
};

class PriorPatternKeyCases : public testing::TestWithParam<KeyCase> {};

// The key of the centre point C3: the image that puts the stones into the highest slots wins.
TEST_P(PriorPatternKeyCases, KeyOfTheCentre) {
    const Board board = board_from_diagram(GetParam().diagram);
    EXPECT_EQ(board.prior_pattern_key(point(board, "C3"), GetParam().flip), GetParam().expected)
        << std::hex << board.prior_pattern_key(point(board, "C3"), GetParam().flip);
}

INSTANTIATE_TEST_SUITE_P(
    Diagrams, PriorPatternKeyCases,
    testing::Values(
        // A black stone two points away lands in slot 11 (bits 22-23 = BLACK).
        KeyCase{"DistanceTwo",
                {". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . X . ."},
                false,
                0x2aaaaa},
        KeyCase{"DistanceTwoOtherSide",
                {". . . . .", ". . . . .", "X . . . .", ". . . . .", ". . . . ."},
                false,
                0x2aaaaa},
        // The same stone seen by white, with the colours exchanged.
        KeyCase{"DistanceTwoFlipped",
                {". . . . .", ". . . . .", ". . . . .", ". . . . .", ". . X . ."},
                true,
                0x6aaaaa},
        // A diagonal stone lands in slot 10.
        KeyCase{"Diagonal",
                {". . . . .", ". X . . .", ". . . . .", ". . . . .", ". . . . ."},
                false,
                0x8aaaaa},
        // Black below, white to the right: slots 11 (black) and 7 (white, next highest on the
        // outer ring of the images that keep black in slot 11).
        KeyCase{"TwoColours",
                {". . . . .", ". . . . .", ". . . . O", ". . . . .", ". . X . ."},
                false,
                0x2a6aaa}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

TEST(PriorPatternKey, SameUnderRotationReflectionAndColourSwap) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 12; trial++) {
        const int size = 5 + trial % 4;
        const Diagram diagram = random_diagram(size, rng);
        const Board board = board_from_diagram(diagram);
        const Board swapped = board_from_diagram(colours_swapped(diagram));
        for (int s = 0; s < 8; s++) {
            const Board image = board_from_diagram(transformed(diagram, s));
            for (int x = 0; x < size; x++) {
                for (int y = 0; y < size; y++) {
                    const int v = board.vertex_at(x, y);
                    const auto [tx, ty] = transformed_point(size, x, y, s);
                    const int key = board.prior_pattern_key(v, false);
                    ASSERT_EQ(image.prior_pattern_key(image.vertex_at(tx, ty), false), key)
                        << "symmetry " << s << " at " << board.vertex_to_text(v);
                    ASSERT_EQ(swapped.prior_pattern_key(v, true), key) << board.vertex_to_text(v);
                    ASSERT_EQ(image.prior_pattern_key(image.vertex_at(tx, ty), true),
                              board.prior_pattern_key(v, true));
                }
            }
        }
    }
}
