// The diagnostic channel: standard error plus the log file, silenced by Settings::quiet.
#pragma once

#include <mutex>

// Serialises every write to the log file (diagnostics, GTP answers, the input log).
extern std::mutex io_mutex;

// printf-style; adds nothing to the text. Safe to call from any thread.
void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Closes the log file and opens it again by Settings::log_file_name for appending, so that
// everything written so far is on disk. If reopening fails, logging stops.
void reopen_log_file();
