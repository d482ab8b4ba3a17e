// The GTP tool commands: the engine's data tools and benchmarks, run inside the command.
#include <string>

#include "board/GameState.h"
#include "gtp/GtpCommands.h"
#include "playout/Playout.h"

void gtp_bench(GameState& game, int /*id*/, const std::string& /*command*/) {
    // No answer: the benchmark reports through the diagnostic output, on copies of the game.
    Playout::do_playout_benchmark(game);
}
