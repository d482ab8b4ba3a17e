// The 12-point pattern key of the prior model: the point's distance-2 diamond, up to symmetry.
#include <array>
#include <cstdint>

#include "board/Board.h"

namespace {

struct Offset {
    int dy;  // rows of the padded board, negative towards the bottom row
    int dx;
};

// Slot i of the key (bits 2i and 2i+1), in vertex order.
constexpr std::array<Offset, 12> SLOTS = {{
    {-2, 0},
    {-1, -1}, {-1, 0}, {-1, 1},
    {0, -2}, {0, -1}, {0, 1}, {0, 2},
    {1, -1}, {1, 0}, {1, 1},
    {2, 0},
}};

// For each distance-2 slot, the slot of its neighbour towards the centre; -1 for the others.
constexpr std::array<int, 12> INNER_SLOT = {2, -1, -1, -1, 5, -1, -1, 6, -1, -1, -1, 9};

constexpr int slot_of(int dy, int dx) {
    for (int i = 0; i < 12; i++) {
        if (SLOTS[i].dy == dy && SLOTS[i].dx == dx) {
            return i;
        }
    }
    return -1;
}

// SYMMETRY_SLOTS[s][j]: the slot whose colour lands in slot j under the s-th of the eight
// rotations and reflections (the first is the identity).
constexpr std::array<std::array<int, 12>, 8> make_symmetry_slots() {
    std::array<std::array<int, 12>, 8> table{};
    for (int s = 0; s < 8; s++) {
        const bool swap = (s & 4) != 0;
        const int sign_y = (s & 1) ? -1 : 1;
        const int sign_x = (s & 2) ? -1 : 1;
        for (int j = 0; j < 12; j++) {
            const int dy = swap ? SLOTS[j].dx : SLOTS[j].dy;
            const int dx = swap ? SLOTS[j].dy : SLOTS[j].dx;
            table[s][j] = slot_of(sign_y * dy, sign_x * dx);
        }
    }
    return table;
}

constexpr auto SYMMETRY_SLOTS = make_symmetry_slots();

constexpr bool every_image_is_a_slot() {
    for (const auto& image : SYMMETRY_SLOTS) {
        for (int slot : image) {
            if (slot < 0) {
                return false;
            }
        }
    }
    return true;
}
static_assert(every_image_is_a_slot(), "the 12-point shape maps onto itself under every symmetry");

}  // namespace

int Board::prior_pattern_key(int vertex, bool flip) const {
    const int width = board_size + 2;
    std::array<uint32_t, 12> colour{};
    const auto read = [&](int slot) {
        const uint32_t c = static_cast<uint32_t>(square[vertex + SLOTS[slot].dy * width + SLOTS[slot].dx]);
        colour[slot] = flip && c <= WHITE ? c ^ 1u : c;
    };
    // The eight nearest points first: a distance-2 point is read only when its neighbour
    // towards the centre is on the board, since otherwise it lies off the padded board.
    for (int i = 0; i < 12; i++) {
        if (INNER_SLOT[i] < 0) {
            read(i);
        }
    }
    for (int i = 0; i < 12; i++) {
        if (INNER_SLOT[i] >= 0) {
            if (colour[INNER_SLOT[i]] == BORDER) {
                colour[i] = BORDER;
            } else {
                read(i);
            }
        }
    }
    uint32_t best = UINT32_MAX;
    for (const auto& image : SYMMETRY_SLOTS) {
        uint32_t key = 0;
        for (int j = 0; j < 12; j++) {
            key |= colour[image[j]] << (2 * j);
        }
        best = key < best ? key : best;
    }
    return static_cast<int>(best);
}
