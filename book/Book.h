// The opening library: moves of the side to move drawn by how often their positions occurred.
#pragma once

#include <cstdint>
#include <unordered_map>

class FastState;

// Position key (the smallest of its eight symmetric hashes) to the number of times it occurred.
using BookTable = std::unordered_map<uint64_t, int>;

// A move of the compiled-in library for the side to move of `state`, or -1 when the library knows
// no continuation. Only reads the state and the library; draws one number from the calling
// thread's generator on every call.
int book_move(const FastState& state);

// book_move over another table: among the moves whose positions the table holds more than a
// twentieth as often as the most frequent one, one drawn in proportion to its count.
int choose_book_move(const BookTable& table, const FastState& state);
