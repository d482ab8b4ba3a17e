// The GTP tool commands: the engine's data tools and benchmarks, run inside the command.
#include <exception>
#include <string>

#include "board/GameState.h"
#include "board/Logging.h"
#include "book/BookGenerator.h"
#include "gtp/GtpArguments.h"
#include "gtp/GtpCommands.h"
#include "gtp/GtpOutput.h"
#include "network/NetTuner.h"
#include "network/Network.h"
#include "playout/Playout.h"
#include "playout/PlayoutPolicyTrainer.h"
#include "playout/PriorWeights.h"
#include "tactics/CaptureProver.h"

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
void gtp_pn(GameState& game, int id, const std::string& /*command*/) {
    // The results are in the diagnostic output. The prover searches its own copy of the position,
    // so a scan cut short (out of memory) leaves the game as it was; it is then answered as a
    // failure, since the log lacks groups.
    try {
        CaptureProver prover(game);
        prover.scan_board();
    } catch (const std::exception& error) {
        gtp_fail_printf(id, "scan cut short: %s", error.what());
        return;
    }
    gtp_printf(id, "%s", "");
}

namespace {

// The first word after the command word; empty when there is none.
std::string file_argument(const std::string& command) {
    std::istringstream words = argument_stream(command);
    std::string file_name;
    words >> file_name;
    return file_name;
}

// Runs a never-ending trainer on the command's file. It returns only when it refuses the file,
// and then says why; the engine goes on reading commands. No answer either way.
void run_playout_trainer(const char* name, void (*trainer)(const std::string&), const std::string& command) {
    try {
        trainer(file_argument(command));
    } catch (const std::exception& error) {
        log_printf("%s: %s\n", name, error.what());
    }
}

}  // namespace

void gtp_rltune(GameState& /*game*/, int /*id*/, const std::string& command) {
    run_playout_trainer("rltune", rltune, command);
}

void gtp_sltune(GameState& /*game*/, int /*id*/, const std::string& command) {
    run_playout_trainer("sltune", sltune, command);
}

void gtp_bookgen(GameState& /*game*/, int /*id*/, const std::string& command) {
    // No answer: the generator reports through the diagnostic output. A collection that cannot
    // be read ends the command with its reason, and the engine reads on.
    const std::string file_name = file_argument(command);
    try {
        bookgen(file_name);
    } catch (const std::exception& error) {
        log_printf("bookgen: cannot read \"%s\": %s\n", file_name.c_str(), error.what());
    }
}

void gtp_nettune(GameState& /*game*/, int id, const std::string& command) {
    // nettune FILE [POLICY_GAMES [VALUE_POSITIONS [TEST_GAMES]]]: a count left out keeps its
    // default (every game, every position, no testing games).
    std::istringstream words = argument_stream(command);
    std::string file_name;
    words >> file_name;
    NetSampling sampling;
    for (unsigned* count : {&sampling.policy_games, &sampling.value_positions, &sampling.test_games}) {
        std::string word;
        if (!(words >> word)) {
            break;
        }
        const bool digits = !word.empty() && word.size() <= 9
                            && word.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) {
            gtp_fail_printf(id, "syntax not understood");
            return;
        }
        *count = static_cast<unsigned>(std::stoul(word));
    }
    try {
        NetTuner tuner;
        tuner.tune(file_name, sampling);
    } catch (const std::exception& error) {
        log_printf("nettune: cannot read \"%s\": %s\n", file_name.c_str(), error.what());
        gtp_fail_printf(id, "cannot read file");
        return;
    }
    gtp_printf(id, "%s", "");
}

void gtp_netbench(GameState& game, int id, const std::string& /*command*/) {
    // The answer only once the result lines are out.
    Network::get_instance().benchmark(&game);
    gtp_printf(id, "%s", "");
}
