// The constants every part of the engine shares: board limits, colours and the special moves.
#pragma once

// Boards from 2x2 up to this size are played.
constexpr int MAX_BOARD_SIZE = 25;
// (MAX_BOARD_SIZE + 2)^2: length of every per-square array, and the string id of a non-stone.
constexpr int MAX_SQUARES = (MAX_BOARD_SIZE + 2) * (MAX_BOARD_SIZE + 2);

// Colours of squares; the opponent of BLACK or WHITE is !colour.
constexpr int BLACK = 0;
constexpr int WHITE = 1;
constexpr int EMPTY = 2;
constexpr int BORDER = 3;

// Moves that are not points. PASS also stands for "no move" and "no ko point".
constexpr int PASS = -1;
constexpr int RESIGN = -2;
