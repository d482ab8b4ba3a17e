// The rules that decide which raw codes are listed and which canonical codes get a pattern.
#include "RawCodeRules.h"

#include <algorithm>
#include <array>

#include "playout/PlayoutCode.h"

namespace PatternTableGenerator {

using namespace playout_code;

namespace {

// Border shapes that a window can show: none, one whole side, or two adjacent sides.
constexpr std::uint32_t square_bit(int square) {
    return 1u << square;
}
// Squares 0 to 2 are the row below, 3 and 4 lie left and right of the centre, and 5 to 7 are the
// row above. Adjacent sides share a corner, so two of them together cover five squares.
constexpr std::uint32_t SIDE_BELOW = square_bit(0) | square_bit(1) | square_bit(2);
constexpr std::uint32_t SIDE_ABOVE = square_bit(5) | square_bit(6) | square_bit(7);
constexpr std::uint32_t SIDE_LEFT = square_bit(0) | square_bit(3) | square_bit(5);
constexpr std::uint32_t SIDE_RIGHT = square_bit(2) | square_bit(4) | square_bit(7);
constexpr std::array<std::uint32_t, 9> BORDER_SHAPES = {
    0,
    SIDE_BELOW,
    SIDE_ABOVE,
    SIDE_LEFT,
    SIDE_RIGHT,
    SIDE_BELOW | SIDE_LEFT,
    SIDE_BELOW | SIDE_RIGHT,
    SIDE_ABOVE | SIDE_LEFT,
    SIDE_ABOVE | SIDE_RIGHT,
};

// Reads only the colours, so it can also be asked before any classes are chosen. The match is
// exact: a lone border corner or two opposite sides are rejected.
bool has_possible_border(std::uint32_t code) {
    std::uint32_t border = 0;
    for (int k = 0; k < WINDOW_SQUARES; ++k) {
        if (colour_at(code, k) == BORDER_SQUARE) {
            border |= square_bit(k);
        }
    }
    return std::find(BORDER_SHAPES.begin(), BORDER_SHAPES.end(), border) != BORDER_SHAPES.end();
}

// Window squares one orthogonal step from square k (the centre is not a window square).
constexpr std::array<std::uint32_t, WINDOW_SQUARES> make_window_neighbours() {
    std::array<std::uint32_t, WINDOW_SQUARES> result{};
    constexpr std::array<int, 4> DX = {0, 1, 0, -1};
    constexpr std::array<int, 4> DY = {-1, 0, 1, 0};
    for (int k = 0; k < WINDOW_SQUARES; ++k) {
        // Steps that reach the centre or leave the window give a negative index and are dropped.
        // Corner 0 thus gets squares 1 and 3, while square 1 gets 0 and 2.
        for (int d = 0; d < 4; ++d) {
            const int n = window_square_at(WINDOW_DX[k] + DX[d], WINDOW_DY[k] + DY[d]);
            if (n >= 0) {
                result[k] |= square_bit(n);
            }
        }
    }
    return result;
}
constexpr std::array<std::uint32_t, WINDOW_SQUARES> WINDOW_NEIGHBOURS = make_window_neighbours();

bool is_stone(std::uint32_t colour) {
    return colour == BLACK_STONE || colour == WHITE_STONE;
}

// A liberty class means something only for a stone. Fixing it at 3 elsewhere gives each
// neighbourhood one code instead of several that differ in meaningless bits.
bool empty_and_border_have_class_3(std::uint32_t code) {
    for (int k : ORTHOGONAL_SQUARES) {
        if (!is_stone(colour_at(code, k)) && class_at(code, k) != 3) {
            return false;
        }
    }
    return true;
}

// Stones of one colour connected through the window form a unit; its orthogonal squares
// share one class, and a class below 3 allows no more visible liberties than it says.
bool units_agree_with_classes(std::uint32_t code) {
    std::uint32_t seen = 0;
    for (int start = 0; start < WINDOW_SQUARES; ++start) {
        const std::uint32_t colour = colour_at(code, start);
        if (!is_stone(colour) || (seen & square_bit(start))) {
            continue;
        }
        std::uint32_t unit = square_bit(start);
        std::uint32_t frontier = unit;
        // Flood fill: takes the lowest frontier square and adds its neighbours of the same colour.
        // Squares already in the unit are masked out, so each enters the frontier once and the
        // loop ends.
        while (frontier) {
            const int k = std::countr_zero(frontier);
            frontier &= frontier - 1;
            for (std::uint32_t n = WINDOW_NEIGHBOURS[k] & ~unit; n; n &= n - 1) {
                const int m = std::countr_zero(n);
                if (colour_at(code, m) == colour) {
                    unit |= square_bit(m);
                    frontier |= square_bit(m);
                }
            }
        }
        seen |= unit;

        // Stones at 1 and 3 joined through corner 0 are one string and must agree. Stones at 1 and
        // 6 without a link in the window are separate units and may differ.
        int unit_class = -1;
        for (int k : ORTHOGONAL_SQUARES) {
            if (!(unit & square_bit(k))) {
                continue;
            }
            const int c = static_cast<int>(class_at(code, k));
            if (unit_class >= 0 && c != unit_class) {
                return false;
            }
            unit_class = c;
        }
        // A unit of corner stones alone carries no class, and class 3 sets no upper limit, so
        // neither can contradict the liberties seen.
        if (unit_class < 0 || unit_class == 3) {
            continue;
        }
        std::uint32_t liberties = 0;
        for (std::uint32_t u = unit; u; u &= u - 1) {
            liberties |= WINDOW_NEIGHBOURS[std::countr_zero(u)];
        }
        // The unit holds an orthogonal square here, so the empty centre is one of its liberties.
        // The others come from a bit set, so a point next to two stones counts once.
        int touched = 1;  // the centre
        for (int k = 0; k < WINDOW_SQUARES; ++k) {
            if ((liberties & square_bit(k)) && colour_at(code, k) == EMPTY_SQUARE) {
                ++touched;
            }
        }
        // Class c stands for c + 1 liberties. A lone stone at 1 with 0 and 2 empty touches three
        // points: classes 0 and 1 fail, class 2 passes. Fewer visible liberties are fine, as the
        // rest may lie outside the window.
        if (touched > unit_class + 1) {
            return false;
        }
    }
    return true;
}

// An eye of colour c without an atari: every orthogonal square c or border, no diagonal of
// the other colour, and no orthogonal c string in atari.
bool is_eye_without_atari(std::uint32_t code) {
    for (std::uint32_t c : {BLACK_STONE, WHITE_STONE}) {
        bool eye = true;
        for (int k : ORTHOGONAL_SQUARES) {
            const std::uint32_t colour = colour_at(code, k);
            if ((colour != c && colour != BORDER_SQUARE) || (colour == c && class_at(code, k) == 0)) {
                eye = false;
            }
        }
        for (int k : DIAGONAL_SQUARES) {
            // Flipping the lowest bit turns one stone colour into the other. A single such
            // diagonal is enough to keep the code listed.
            if (colour_at(code, k) == (c ^ 1)) {
                eye = false;
            }
        }
        if (eye) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool is_listed_raw_code(std::uint32_t code) {
    // A code has 16 colour bits and 8 class bits above them, hence the limit of 24 bits.
    return code < (1u << 24) && has_possible_border(code) && empty_and_border_have_class_3(code)
        && units_agree_with_classes(code) && !is_eye_without_atari(code);
}

std::vector<std::uint32_t> listed_raw_codes() {
    std::vector<std::uint32_t> result;
    for (std::uint32_t colours = 0; colours < 0x10000; ++colours) {
        // The border depends on the colours alone, so one test here spares 256 class combinations.
        if (!has_possible_border(colours)) {
            continue;
        }
        for (std::uint32_t classes = 0; classes < 0x100; ++classes) {
            const std::uint32_t code = colours | (classes << 16);
            if (is_listed_raw_code(code)) {
                result.push_back(code);
            }
        }
    }
    // The outer loop runs over the low bits, so codes arrive out of order: 0x10000 would come
    // before 0x1.
    std::sort(result.begin(), result.end());
    return result;
}

// Black is the side to move, so white is the opponent, and class 0 would be a white string that
// the move captures. Diagonals are ignored: among listed codes, those that pass have a black
// diagonal, since the others were already dropped as eyes.
bool is_eye_fill_without_capture(std::uint32_t code) {
    for (int k : ORTHOGONAL_SQUARES) {
        const std::uint32_t colour = colour_at(code, k);
        if (colour != BORDER_SQUARE && !(colour == WHITE_STONE && class_at(code, k) >= 1)) {
            return false;
        }
    }
    return true;
}

std::vector<std::uint32_t> pattern_codes(const std::vector<std::uint32_t>& raw_codes) {
    std::vector<std::uint32_t> result;
    for (std::uint32_t code : raw_codes) {
        if (!is_eye_fill_without_capture(code)) {
            // Different raw codes can share a canonical code, so the list may hold repeats until
            // the end.
            result.push_back(canonical_code(code & 0xffff, static_cast<std::uint8_t>(code >> 16), false));
        }
    }
    std::sort(result.begin(), result.end());
    // Only adjacent duplicates are removed, so the sort has to come first.
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

}  // namespace PatternTableGenerator
