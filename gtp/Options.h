// The command-line options: declared, parsed and applied to Settings in a fixed order.
#pragma once

// What the program does after the command line has been applied.
enum class OptionResult { RUN, STOP_OK, STOP_ERROR };

// Parses and applies the command line, sets gtp_mode, prints the option list for --help and
// every message through log_printf. Ends nothing itself; read_options does.
OptionResult apply_options(int argc, const char* const argv[], bool& gtp_mode);

// apply_options, then ends the process when the result says so: 0 after --help, 1 on a
// command-line error or contradictory options.
void read_options(int argc, const char* const argv[], bool& gtp_mode);
