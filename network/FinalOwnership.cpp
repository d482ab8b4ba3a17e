#include "network/FinalOwnership.h"

#include <cstdint>

#include "board/FastState.h"
#include "board/RandomSource.h"
#include "playout/OwnershipStats.h"
#include "playout/Playout.h"

OwnershipBytes FinalOwnership::bytes_for(int color) const {
    OwnershipBytes bytes{};
    if (playouts <= 0) {
        return bytes;
    }
    for (int i = 0; i < NETWORK_POINTS; i++) {
        bytes[i] = static_cast<std::uint8_t>((510 * owned[color][i] + playouts) / (2 * playouts));
    }
    return bytes;
}

FinalOwnership final_ownership(const FastState& position, int playouts) {
    RandomSource& random = RandomSource::thread_instance();
    const RandomSource own_stream = random;
    // The hash's top 31 bits: never the seed -1, which would read the clock.
    random = RandomSource(static_cast<std::int32_t>(position.get_hash() >> 33));
    // The playouts count their own ownership too; a private set keeps the search's untouched.
    OwnershipStats unused;
    FinalOwnership counts;
    FastState copy;  // assigned afresh for every playout, keeping its lists' capacity
    for (int p = 0; p < playouts; p++) {
        copy = position;
        Playout playout;
        playout.play_to_end(copy, true, false, nullptr, unused);
        for (int y = 0; y < NETWORK_BOARD_SIZE; y++) {
            for (int x = 0; x < NETWORK_BOARD_SIZE; x++) {
                const int color = playout_owner(copy, copy.vertex_at(x, y));
                if (color != EMPTY) {
                    counts.owned[color][y * NETWORK_BOARD_SIZE + x]++;
                }
            }
        }
    }
    counts.playouts = playouts;
    random = own_stream;
    return counts;
}
