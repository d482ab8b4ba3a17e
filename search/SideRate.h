// Win rates kept from Black's view, as one colour sees them.
#pragma once

#include "board/BoardConstants.h"

// The rate for `color` of a rate that counts Black's wins.
inline float rate_for(int color, float black_rate) {
    return color == WHITE ? 1.0f - black_rate : black_rate;
}
