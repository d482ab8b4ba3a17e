// Who owns each point at the end of a game, as playouts from its last position read it: the
// per-point target that the value network's trunk learns beside the game's result.
#pragma once

#include <array>
#include <cstdint>

#include "network/NetworkSymmetry.h"

class FastState;

// Playouts per game. A share read from 16 is within 0.125 of its limit (one standard deviation,
// at worst), and the error is as often one way as the other, so the trainer's cross-entropy
// still aims at the limit. 64 would have added about 17 ms a game to nettune (on one core beside
// other work), eighteen minutes to a gathering of the ten collections on eight cores; 16 add
// about 4 ms a game, four minutes.
inline constexpr int FINAL_OWNERSHIP_PLAYOUTS = 16;

// One byte per point, network order: 255 times the share of playouts that ended with the point
// owned by one side, rounded.
using OwnershipBytes = std::array<std::uint8_t, NETWORK_POINTS>;

// The counts of `playouts` playouts: per colour (BLACK, WHITE) and point (network order), those
// that ended with the point that colour's stone or its eye as the playouts see eyes
// (Board::is_playout_eye); a point can end owned by neither.
struct FinalOwnership {
    int playouts = 0;
    std::array<std::array<int, NETWORK_POINTS>, 2> owned{};

    // The shares of `color` as bytes (all 0 when no playout was counted).
    OwnershipBytes bytes_for(int color) const;
};

// Plays `playouts` playouts from copies of a 19x19 position on the calling thread. They draw
// from a generator seeded by the position's hash, so that the same position always gives the
// same counts; the thread's own generator is given back as it was, and neither rand() nor the
// process-wide OwnershipStats is touched.
FinalOwnership final_ownership(const FastState& position, int playouts = FINAL_OWNERSHIP_PLAYOUTS);
