// Raw 3x3 codes drawn as pictures, for the playout pattern tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "playout/PlayoutCode.h"

// The raw code of a 3x3 picture written as three rows from the top, blank-separated, as seen
// on the board ("abc def ghi", the centre e being the empty point): X black, O white, . empty,
// # border. The classes of the orthogonal squares are digits in the order below, left, right,
// above.
inline std::uint32_t code_from_window(const std::string& rows, const std::string& classes = "3333") {
    using namespace playout_code;
    std::uint32_t code = 0;
    for (int k = 0; k < WINDOW_SQUARES; ++k) {
        const int row = 1 - WINDOW_DY[k];  // picture row 0 is the row above
        const int column = WINDOW_DX[k] + 1;
        const char c = rows[static_cast<std::size_t>(row * 4 + column)];
        const std::uint32_t colour = c == 'X'   ? BLACK_STONE
                                     : c == 'O' ? WHITE_STONE
                                     : c == '#' ? BORDER_SQUARE
                                                : EMPTY_SQUARE;
        code |= colour << colour_shift(k);
    }
    constexpr std::array<int, 4> CLASS_ORDER = {1, 3, 4, 6};  // below, left, right, above
    for (std::size_t i = 0; i < CLASS_ORDER.size(); ++i) {
        code |= static_cast<std::uint32_t>(classes[i] - '0') << class_shift(CLASS_ORDER[i]);
    }
    return code;
}
