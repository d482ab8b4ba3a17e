// The table that turns the raw 3x3 code of a candidate point into its playout pattern index.
#pragma once

#include <array>
#include <cstdint>

#include "playout/PlayoutCode.h"
#include "playout/PlayoutPatternData.h"

// The hash slot of a raw code: one displacement lookup and a few shifts. Every listed raw code
// has a slot of its own; any other code lands on some slot.
inline int playout_code_slot(std::uint32_t raw_code) {
    const std::int32_t displacement = playout_hash_displacements[playout_code::code_bucket(raw_code)];
    return static_cast<int>(playout_code::code_slot(raw_code, displacement));
}

class PlayoutPatternTable {
public:
    // The single table, built on the first call (which also prepares the playout weights);
    // concurrent first callers wait for it. Throws std::runtime_error when the weights cannot
    // be prepared (see prepare_playout_weights); a later call then tries again.
    static PlayoutPatternTable& get_instance();

    // The pattern index (0 to 23517) of a raw code for the side to move `colour` (BLACK 0 or
    // WHITE 1). A listed code whose canonical form has no pattern reads 0; a code outside the
    // list reads whatever its slot holds. No allocation, no locking.
    int index_of(std::uint32_t raw_code, int colour) const {
        return static_cast<std::uint16_t>(pattern_index[colour][playout_code_slot(raw_code)]);
    }

    PlayoutPatternTable(const PlayoutPatternTable&) = delete;
    PlayoutPatternTable& operator=(const PlayoutPatternTable&) = delete;

    // Entry [colour][slot]: the pattern index of the listed raw code in that slot, seen with
    // `colour` to move; 0 for every other entry.
    std::array<std::array<std::int16_t, playout_code::SLOT_COUNT>, 2> pattern_index{};

private:
    PlayoutPatternTable();
};
