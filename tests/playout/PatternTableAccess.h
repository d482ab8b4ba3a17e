// The playout pattern table for tests: built with the default temperature when the settings
// have not been set up.
#pragma once

#include "gtp/Settings.h"
#include "playout/PlayoutPatternTable.h"

inline void ensure_playout_weight_temperature() {
    if (!(Settings::playout_weight_temperature > 0.0f)) {
        Settings::playout_weight_temperature = 1.0f;
    }
}

inline PlayoutPatternTable& pattern_table_for_tests() {
    ensure_playout_weight_temperature();
    return PlayoutPatternTable::get_instance();
}
