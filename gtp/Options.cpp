/*
 * Turns the command line into values in the global Settings that the rest of the engine reads.
 * Parsing comes first and as a whole; only then are the options applied one after another, each
 * logging what it changes. Settings is both input and output here: the thread count it holds
 * beforehand is the default and the ceiling for the requested one. The result code separates a
 * normal start from a stop, and a thin wrapper turns a stop into a process exit.
 */
#include "gtp/Options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

// The option library's typed values trip GCC's null-dereference analysis inside its own
// headers once inlined; the warning says nothing about this file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <boost/program_options.hpp>
#pragma GCC diagnostic pop

#include "board/Logging.h"
#include "gtp/Settings.h"

namespace po = boost::program_options;

namespace {

// The default of --threads is read from Settings::threads when this runs, so that field must
// already hold the machine's limit.
po::options_description declare_options() {
    // Help text 80 columns wide, at least 40 of them kept for the descriptions.
    po::options_description desc("Allowed options", 80, 40);
    desc.add_options()
        ("help,h", "Show commandline options.")
        ("gtp,g", "Enable GTP mode.")
        ("threads,t", po::value<int>()->default_value(Settings::threads),
         "Number of threads to use.")
        ("playouts,p", po::value<int>(),
         "Weaken engine by limiting the number of playouts. Requires --noponder.")
        ("lagbuffer,b", po::value<int>()->default_value(100),
         "Safety margin for time usage in centiseconds.")
        ("logfile,l", po::value<std::string>(), "File to log input/output to.")
        ("quiet,q", "Disable all diagnostic output.")
        ("komiadjust,k", "Adjust komi one point in my disadvantage (for territory scoring).")
        ("noponder", "Disable thinking on opponent's time.")
        ("nonets", "Disable use of neural networks.")
        ("nobook", "Disable use of the fuseki library.")
#ifdef USE_OPENCL
        // One device id, and the option once: a second --gpu is an error like any repeated option.
        ("gpu", po::value<int>(),
         "ID of the OpenCL device(s) to use (disables autodetection).")
        ("rowtiles", po::value<int>()->default_value(5), "Split up the board in # tiles.")
#endif
        ;
    return desc;
}

void open_log_file(const std::string& name) {
    // The name is stored even when opening fails; Settings::log_file is then left as it was.
    Settings::log_file_name = name;
    std::FILE* file = open_log_for_append(name);
    if (file == nullptr) {
        log_printf("Could not open log file %s.\n", name.c_str());
        return;
    }
    // Said before the file is in use, so the log itself does not open with it.
    log_printf("Logging to %s.\n", name.c_str());
    // The open file is handed over to Settings and is not closed here.
    Settings::log_file = file;
}

// Settings::threads can only go down here. With a limit of 8, a request for 12 logs the clamping
// and keeps 8, 3 sets 3, and 0 or less becomes 1. The default equals the limit and so takes
// neither branch, without a message.
void apply_threads(int requested) {
    const int wanted = std::max(requested, 1);
    if (wanted > Settings::threads) {
        log_printf("Clamping threads to maximum = %d\n", Settings::threads);
    } else if (wanted < Settings::threads) {
        log_printf("Using %d thread(s).\n", wanted);
        Settings::threads = wanted;
    }
}

}  // namespace

// A parse error or --help returns before Settings or gtp_mode is touched. The later refusals do
// not roll back what was already applied, so a caller must not carry on after STOP_ERROR.
OptionResult apply_options(int argc, const char* const argv[], bool& gtp_mode) {
    const po::options_description desc = declare_options();
    po::variables_map vm;
    try {
        // An empty positional description makes any positional argument an error; without
        // one the library would silently drop them.
        const po::positional_options_description no_positionals;
        // Values are converted here too, so "--threads abc" throws inside this try and the
        // as<int>() calls further down find a value of the right type.
        po::store(po::command_line_parser(argc, argv)
                      .options(desc)
                      .positional(no_positionals)
                      .run(),
                  vm);
        po::notify(vm);
    } catch (const std::exception& error) {
        log_printf("ERROR: %s\n", error.what());
        return OptionResult::STOP_ERROR;
    }

    if (vm.count("help")) {
        std::cout << desc << std::endl;
        return OptionResult::STOP_OK;
    }
    // Set ahead of the options below, so the flag already stands when they log.
    if (vm.count("quiet")) {
        Settings::quiet = true;
    }
    if (vm.count("logfile")) {
        open_log_file(vm["logfile"].as<std::string>());
    }
    gtp_mode = vm.count("gtp") > 0;
    // An option with a default is present even when it was not typed, so it is read without a
    // count test.
    apply_threads(vm["threads"].as<int>());
    if (vm.count("noponder")) {
        Settings::ponder = false;
    }
    if (vm.count("playouts")) {
        Settings::max_playouts = vm["playouts"].as<int>();
        if (!vm.count("noponder")) {
            log_printf("Nonsensical options: Playouts are restricted but thinking on the "
                       "opponent's time is still allowed. Add --noponder if you want a "
                       "weakened engine.\n");
            return OptionResult::STOP_ERROR;
        }
    }
    if (vm.count("nonets")) {
        Settings::use_nets = false;
    }
    if (vm.count("nobook")) {
        Settings::use_book = false;
    }
    if (vm.count("komiadjust")) {
        log_printf("Adjusting komi for territory scoring rules.\n");
        Settings::komi_adjust = true;
    }
    const int lag_buffer = vm["lagbuffer"].as<int>();
    if (lag_buffer < 0) {
        // A negative margin lengthens every move beyond what the clock allows.
        log_printf("Nonsensical options: The time margin (--lagbuffer) cannot be "
                   "negative.\n");
        return OptionResult::STOP_ERROR;
    }
    // Compared with the current setting, not with whether the option was typed. The value is in
    // centiseconds: 250 is logged as 2.50s, and 0 is accepted.
    if (lag_buffer != Settings::lag_buffer) {
        log_printf("Using per-move time margin of %.2fs.\n",
                   static_cast<double>(static_cast<float>(lag_buffer) * 0.01f));
        Settings::lag_buffer = lag_buffer;
    }
#ifdef USE_OPENCL
    if (vm.count("gpu")) {
        // Replaces the whole list with this one id; without the option the list stays as it is.
        Settings::gpu_ids = {vm["gpu"].as<int>()};
    }
    // Clamped before the comparison: 0 becomes 1 and 25 becomes 19, and the message shows the
    // clamped number.
    const int row_tiles = std::clamp(vm["rowtiles"].as<int>(), 1, 19);
    if (row_tiles != Settings::row_tiles) {
        log_printf("Splitting the board in %d tiles.\n", row_tiles);
        Settings::row_tiles = row_tiles;
    }
#endif
    return OptionResult::RUN;
}

// Returns only for RUN, so code after the call can rely on fully applied options.
void read_options(int argc, const char* const argv[], bool& gtp_mode) {
    switch (apply_options(argc, argv, gtp_mode)) {
        case OptionResult::RUN:
            return;
        case OptionResult::STOP_OK:
            std::exit(0);
        case OptionResult::STOP_ERROR:
            std::exit(1);
    }
}
