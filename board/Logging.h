// The diagnostic channel: standard error plus the log file, silenced by Settings::quiet.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

// Serialises every write to the log file (diagnostics, GTP answers, the input log).
extern std::mutex io_mutex;

// printf-style; adds nothing to the text. Safe to call from any thread.
void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens the named file for appending, or returns nullptr when it cannot be opened at once: a
// FIFO without a reader is refused instead of waited for.
std::FILE* open_log_for_append(const std::string& name);

// Closes the log file and opens it again by Settings::log_file_name for appending, so that
// everything written so far is on disk. If writing or reopening fails, logging stops, with a
// message through log_printf.
void reopen_log_file();
