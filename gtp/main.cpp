// The program entry: brings the engine up in a fixed order, then runs the GTP command loop.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "board/GameState.h"
#include "board/InputReader.h"
#include "board/Logging.h"
#include "board/ZobristKeys.h"
#include "gtp/GtpDriver.h"
#include "gtp/GtpOutput.h"
#include "gtp/Options.h"
#include "gtp/SelfTest.h"
#include "gtp/Settings.h"
#include "gtp/TerminalPrompt.h"
#include "network/Network.h"
#include "playout/PlayoutPatternTable.h"
#include "playout/PriorWeights.h"
#include "search/ThreadPool.h"

namespace {

// Answers, prompts and diagnostics must reach a controller or a terminal at once, in the
// order they were written.
void make_streams_unbuffered() {
    std::cout.setf(std::ios::unitbuf);
    std::cerr.setf(std::ios::unitbuf);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

// A standard descriptor that was closed when the program started would be the next file
// opened, the log file: answers written to standard output would land in the log. /dev/null
// takes each closed one's place first.
void fill_closed_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0) {
            const int null_fd = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (null_fd >= 0 && null_fd != fd) {
                ::dup2(null_fd, fd);
                ::close(null_fd);
            }
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    fill_closed_standard_descriptors();
    GtpDriver::set_default_options();
    bool gtp_mode = false;
    read_options(argc, argv, gtp_mode);
    make_streams_unbuffered();

    // Settings::threads workers, fixed for the whole run.
    Utils::thread_pool.initialize(static_cast<unsigned>(Settings::threads));

    ZobristKeys::init_engine_keys();

    // Singletons, in this order: prior-model weights, playout pattern table, network.
    PriorWeights::get_instance();
    PlayoutPatternTable::get_instance();
    Network::get_instance();

    // The game: 19x19 with komi 7.5, owned here for the whole run.
    auto game = std::make_unique<GameState>();
    game->new_game(19, 7.5f);

    // The device must compute the policy of the empty board as the reference says.
    require_self_test(*game);

    InputReader& input = standard_input();
    std::string line;
    if (!gtp_mode) {
        TerminalPrompt::enable();
    }
    while (true) {
        TerminalPrompt::show(*game);
        const InputReader::LineRead read = input.read_line(line);
        TerminalPrompt::line_read();
        if (read == InputReader::LineRead::END) {
            break;
        }
        log_input(line);
        if (read == InputReader::LineRead::TOO_LONG) {
            GtpDriver::refuse_too_long(line);
        } else {
            GtpDriver::run_command(*game, line);
        }
        reopen_log_file();
    }
    return 0;
}
