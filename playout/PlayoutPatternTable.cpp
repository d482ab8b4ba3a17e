// Construction of the playout pattern table: every listed raw code canonicalised once, for
// each side to move, and its pattern index stored in the code's hash slot.
#include "playout/PlayoutPatternTable.h"

#include <algorithm>

#include "playout/PlayoutWeights.h"

namespace {

// The pattern index of a canonical code, or -1 when it has none.
int pattern_of(std::uint32_t canonical) {
    const auto it = std::lower_bound(playout_pattern_codes.begin(), playout_pattern_codes.end(), canonical);
    if (it == playout_pattern_codes.end() || *it != canonical) {
        return -1;
    }
    return static_cast<int>(it - playout_pattern_codes.begin());
}

}  // namespace

PlayoutPatternTable& PlayoutPatternTable::get_instance() {
    static PlayoutPatternTable table;
    return table;
}

PlayoutPatternTable::PlayoutPatternTable() {
    prepare_playout_weights();
    for (std::uint32_t raw : playout_raw_codes) {
        const std::uint32_t colours = raw & 0xffff;
        const auto classes = static_cast<std::uint8_t>(raw >> 16);
        const int slot = playout_code_slot(raw);
        for (int colour = 0; colour < 2; ++colour) {
            const int pattern = pattern_of(playout_code::canonical_code(colours, classes, colour == 1));
            if (pattern >= 0) {
                pattern_index[colour][slot] = static_cast<std::int16_t>(pattern);
            }
        }
    }
}
