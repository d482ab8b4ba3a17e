// The GTP tool commands: the engine's data tools and benchmarks, run inside the command.
#include <exception>
#include <string>

#include "board/GameState.h"
#include "board/Logging.h"
#include "book/BookGenerator.h"
#include "gtp/GtpArguments.h"
#include "gtp/GtpCommands.h"
#include "playout/Playout.h"
#include "playout/PriorWeights.h"

void gtp_bench(GameState& game, int /*id*/, const std::string& /*command*/) {
    // No answer: the benchmark reports through the diagnostic output, on copies of the game.
    Playout::do_playout_benchmark(game);
}

void gtp_tune(GameState& /*game*/, int /*id*/, const std::string& command) {
    // No answer: the training never ends. A weight object of its own leaves the search's alone.
    std::string file_name;
    std::istringstream words = argument_stream(command);
    words >> file_name;
    try {
        PriorWeights trained;
        trained.tune(file_name);
    } catch (const std::exception& error) {
        log_printf("tune: cannot train on \"%s\": %s\n", file_name.c_str(), error.what());
    }
}

void gtp_bookgen(GameState& /*game*/, int /*id*/, const std::string& command) {
    // No answer: the generator reports through the diagnostic output. A collection that cannot
    // be read ends the command with its reason, and the engine reads on.
    std::istringstream words = argument_stream(command);
    std::string file_name;
    words >> file_name;
    try {
        bookgen(file_name);
    } catch (const std::exception& error) {
        log_printf("bookgen: cannot read \"%s\": %s\n", file_name.c_str(), error.what());
    }
}
