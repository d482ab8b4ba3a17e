// Writing the engine's game as the text of one SGF record.
#pragma once

#include <string>

#include "board/GameState.h"

namespace SgfWriter {

// The game from its start position up to its current move (moves undone and not replaced
// are left out) as SGF text: header with date, size, komi, players and, for a game that
// ended (two passes in a row or a resignation), the result, then the start position's stones, then the moves ten to a line. engine_color WHITE names the engine as
// the white player, anything else as the black player. The game is not changed.
std::string game_to_text(const GameState& game, int engine_color);

}  // namespace SgfWriter
