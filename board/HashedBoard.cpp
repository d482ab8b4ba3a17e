/*
 * Maintains Zobrist hashes of a board, built by XORing one key for the state of each point.
 * ko_hash covers the points alone, while hash adds the prisoners, the side to move and the passes.
 * place_stone updates both as squares change, and the compute methods build the same kind of value
 * from scratch. The symmetry methods hash the eight mirrored and rotated images, and ko_hash_after
 * works out the ko hash of a move without playing it.
 */
#include "board/HashedBoard.h"

#include <algorithm>

#include "board/BoardPlacement.h"
#include "board/ZobristKeys.h"

namespace {

// Keeps both hashes in step with every square that changes between empty and a stone.
struct HashUpkeep {
    uint64_t& hash;
    uint64_t& ko_hash;

    void flip(int color, int vertex) {
        // XOR undoes itself, so one change serves both ways: it swaps the empty key for the
        // stone's key or the stone's for the empty one.
        const uint64_t change = ZobristKeys::point_keys[EMPTY][vertex] ^ ZobristKeys::point_keys[color][vertex];
        hash ^= change;
        ko_hash ^= change;
    }
    void stone_placed(int color, int vertex) { flip(color, vertex); }
    void stone_removed(int color, int vertex) { flip(color, vertex); }
};

// The image of column x, row y under symmetry k of a board of the given size.
void symmetry_image(int k, int size, int x, int y, int& image_x, int& image_y) {
    const int mirror_x = size - 1 - x;
    const int mirror_y = size - 1 - y;
    // Bit 2 of k swaps the axes, then bit 0 mirrors the resulting column and bit 1 the resulting
    // row. On size 19, k = 5 sends column 2, row 3 to column 15, row 2.
    switch (k) {
        case 0: image_x = x; image_y = y; break;
        case 1: image_x = mirror_x; image_y = y; break;
        case 2: image_x = x; image_y = mirror_y; break;
        case 3: image_x = mirror_x; image_y = mirror_y; break;
        case 4: image_x = y; image_y = x; break;
        case 5: image_x = mirror_y; image_y = x; break;
        case 6: image_x = y; image_y = mirror_x; break;
        default: image_x = mirror_y; image_y = mirror_x; break;
    }
}

}  // namespace

int HashedBoard::place_stone(int color, int vertex, bool& captured) {
    // Placing the stone does not change its own neighbour word.
    const uint16_t word = neighbors[vertex];
    const int old_prisoners = prisoners[color];
    HashUpkeep upkeep{hash, ko_hash};
    const PlacementResult result = place_stone_general(color, vertex, captured, upkeep);
    // The key of the old prisoner count goes out and that of the new one comes in; without a
    // capture the two are equal and cancel.
    hash ^= ZobristKeys::prisoner_key(color, old_prisoners) ^ ZobristKeys::prisoner_key(color, prisoners[color]);

    const uint16_t surrounded = color == BLACK ? 0x40 : 0x4;
    if (result.captured_stones == 1 && (word & surrounded)) {
        return result.last_captured;
    }
    return PASS;
}

uint64_t HashedBoard::compute_ko_hash() const {
    uint64_t value = ZOBRIST_START;
    for (int v = 0; v < num_squares; v++) {
        if (square[v] != BORDER) {
            value ^= ZobristKeys::point_keys[square[v]][v];
        }
    }
    return value;
}

uint64_t HashedBoard::compute_hash(int passes) const {
    uint64_t value = compute_ko_hash();
    value ^= ZobristKeys::prisoner_key(BLACK, prisoners[BLACK]);
    value ^= ZobristKeys::prisoner_key(WHITE, prisoners[WHITE]);
    if (to_move == BLACK) {
        value ^= ZOBRIST_BLACK_TO_MOVE;
    }
    if (passes > 0) {
        // Zero passes add nothing, and counts above 4 share the key of 4.
        value ^= ZobristKeys::pass_keys[0] ^ ZobristKeys::pass_keys[std::min(passes, 4)];
    }
    return value;
}

std::array<uint64_t, 8> HashedBoard::symmetric_hashes() const {
    uint64_t common = ZobristKeys::prisoner_key(BLACK, prisoners[BLACK]) ^
                      ZobristKeys::prisoner_key(WHITE, prisoners[WHITE]);
    if (to_move == BLACK) {
        common ^= ZOBRIST_BLACK_TO_MOVE;
    }
    std::array<uint64_t, 8> hashes{};
    for (int k = 0; k < 8; k++) {
        uint64_t value = ZOBRIST_START;
        for (int x = 0; x < board_size; x++) {
            for (int y = 0; y < board_size; y++) {
                int image_x = 0;
                int image_y = 0;
                symmetry_image(k, board_size, x, y, image_x, image_y);
                value ^= ZobristKeys::point_keys[square[vertex_at(x, y)]][vertex_at(image_x, image_y)];
            }
        }
        hashes[k] = value ^ common;
    }
    return hashes;
}

// The eight images of a position yield the same set of hashes whichever of them is on the board,
// so the smallest is a key they all share. Passes are not part of it.
uint64_t HashedBoard::book_key() const {
    const auto hashes = symmetric_hashes();
    return *std::min_element(hashes.begin(), hashes.end());
}

uint64_t HashedBoard::ko_hash_after(int color, int vertex) const {
    if (vertex < 0) {
        return ko_hash;
    }
    uint64_t value = ko_hash ^ ZobristKeys::point_keys[square[vertex]][vertex] ^
                     ZobristKeys::point_keys[color][vertex];
    const int opponent = !color;
    PointList taken;
    for (int dir : dirs) {
        const int next = vertex + dir;
        const int id = string_id[next];
        // With vertex empty, a neighbouring string that has one liberty has it there and is
        // captured. A string touching vertex on two sides must count once, or the second XOR would
        // cancel the first.
        if (square[next] != opponent || liberties[id] >= 2 || taken.contains(id)) {
            continue;
        }
        taken.push(id);
        int stone = next;
        // next_stone links the stones of a string in a ring, so the walk ends where it began; a
        // lone stone takes one pass.
        do {
            value ^= ZobristKeys::point_keys[opponent][stone] ^ ZobristKeys::point_keys[EMPTY][stone];
            stone = next_stone[stone];
        } while (stone != next);
    }
    return value;
}
