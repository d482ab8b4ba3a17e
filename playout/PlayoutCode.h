// The 3x3 playout pattern code: its bit layout, its canonical form and its hash slot.
//
// A raw code describes the eight squares around an empty point and the liberty classes of
// the four orthogonal ones. Bits 0-15 hold the colours: window square k (k = 0..7, in the
// order of Board::extra_dirs, that is vertex order from the lower left) sits in bits 14-2k
// and 15-2k. Bits 16-23 hold the classes min(liberties - 1, 3) of the orthogonal squares:
// the one below in bits 22-23, left 20-21, right 18-19, above 16-17.
//
// Everything here is pure arithmetic on codes, shared by the engine and the table generator.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace playout_code {

// Colour values as they appear in a code (the board's colour constants).
constexpr std::uint32_t BLACK_STONE = 0;
constexpr std::uint32_t WHITE_STONE = 1;
constexpr std::uint32_t EMPTY_SQUARE = 2;
constexpr std::uint32_t BORDER_SQUARE = 3;

constexpr int WINDOW_SQUARES = 8;
constexpr int CLASS_COUNT = 4;

// Column and row offset of window square k; the centre (0, 0) is not a window square.
constexpr std::array<int, WINDOW_SQUARES> WINDOW_DX = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr std::array<int, WINDOW_SQUARES> WINDOW_DY = {-1, -1, -1, 0, 0, 1, 1, 1};

// The orthogonal window squares in Board::dirs order (below, right, above, left).
constexpr std::array<int, 4> ORTHOGONAL_SQUARES = {1, 4, 6, 3};
// The diagonal window squares.
constexpr std::array<int, 4> DIAGONAL_SQUARES = {0, 2, 5, 7};

constexpr int colour_shift(int square) {
    return 14 - 2 * square;
}

// Bit position of the class of an orthogonal window square, -1 for a diagonal one.
constexpr int class_shift(int square) {
    switch (square) {
        case 1: return 22;
        case 3: return 20;
        case 4: return 18;
        case 6: return 16;
        default: return -1;
    }
}

constexpr bool is_orthogonal(int square) {
    return class_shift(square) >= 0;
}

constexpr std::uint32_t colour_at(std::uint32_t code, int square) {
    return (code >> colour_shift(square)) & 3;
}

constexpr std::uint32_t class_at(std::uint32_t code, int square) {
    return (code >> class_shift(square)) & 3;
}

// The window square at column and row offset (dx, dy), -1 for the centre or outside.
constexpr int window_square_at(int dx, int dy) {
    for (int k = 0; k < WINDOW_SQUARES; ++k) {
        if (WINDOW_DX[k] == dx && WINDOW_DY[k] == dy) {
            return k;
        }
    }
    return -1;
}

using SquareMap = std::array<int, WINDOW_SQUARES>;

// The eight rotations and reflections of the window: entry [s][k] is where square k goes
// under symmetry s. Symmetry 0 is the identity.
constexpr std::array<SquareMap, 8> make_window_symmetries() {
    std::array<SquareMap, 8> result{};
    for (int s = 0; s < 8; ++s) {
        for (int k = 0; k < WINDOW_SQUARES; ++k) {
            int dx = WINDOW_DX[k];
            int dy = WINDOW_DY[k];
            if (s & 4) {
                const int t = dx;
                dx = dy;
                dy = t;
            }
            if (s & 1) {
                dx = -dx;
            }
            if (s & 2) {
                dy = -dy;
            }
            result[s][k] = window_square_at(dx, dy);
        }
    }
    return result;
}

constexpr std::array<SquareMap, 8> WINDOW_SYMMETRIES = make_window_symmetries();

// The code seen through symmetry `map`: each colour and each class moves with its square.
constexpr std::uint32_t transform_code(std::uint32_t code, const SquareMap& map) {
    std::uint32_t result = 0;
    for (int k = 0; k < WINDOW_SQUARES; ++k) {
        const int to = map[k];
        result |= colour_at(code, k) << colour_shift(to);
        if (is_orthogonal(k)) {
            result |= class_at(code, k) << class_shift(to);
        }
    }
    return result;
}

// Black and white exchanged in the colour bits; empty and border squares stay.
constexpr std::uint32_t swap_stone_colours(std::uint32_t code) {
    // A colour value below 2 (high bit clear) is a stone: flip its low bit.
    const std::uint32_t stones = ~(code >> 1) & 0x5555;
    return code ^ stones;
}

// The canonical code of the colour word (bits 0-15) and class byte: the smallest code among
// the eight symmetries, after the colour exchange when flip is set (white to move), so that
// the side to move is always black in a canonical code.
constexpr std::uint32_t canonical_code(std::uint32_t colours, std::uint8_t classes, bool flip) {
    std::uint32_t code = (colours & 0xffff) | (std::uint32_t{classes} << 16);
    if (flip) {
        code = swap_stone_colours(code);
    }
    std::uint32_t best = code;
    for (int s = 1; s < 8; ++s) {
        const std::uint32_t candidate = transform_code(code, WINDOW_SYMMETRIES[s]);
        if (candidate < best) {
            best = candidate;
        }
    }
    return best;
}

// The hash has 8192 buckets, each with its own displacement, and 2^18 slots.
constexpr int DISPLACEMENT_COUNT = 8192;
constexpr int SLOT_COUNT = 0x40000;

// The bucket of a code depends on its colour bits only.
constexpr std::uint32_t code_bucket(std::uint32_t code) {
    return (code ^ (code >> 3)) & 0x1fff;
}

// The slot of a code under displacement d of its bucket (unsigned 32-bit arithmetic).
constexpr std::uint32_t code_slot(std::uint32_t code, std::int32_t displacement) {
    const std::uint32_t shifted = (code + static_cast<std::uint32_t>(displacement)) >> 6;
    return (code ^ shifted ^ std::rotl(code, 11)) & (SLOT_COUNT - 1);
}

// Sizes of the built-in lists.
constexpr int RAW_CODE_COUNT = 181203;
constexpr int PATTERN_COUNT = 23518;
constexpr int FEATURE_COUNT = 22;

}  // namespace playout_code
