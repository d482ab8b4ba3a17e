/*
 * Writes each diagnostic to standard error and, when a log file is open, to that file under
 * io_mutex.
 */
#include "board/Logging.h"

#include <cstdarg>
#include <cstdio>

#include "gtp/Settings.h"

std::mutex io_mutex;

void log_printf(const char* format, ...) {
    if (Settings::quiet) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);

    if (Settings::log_file == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(io_mutex);
    // The first vfprintf used up the argument list, so it is started again for the second output.
    va_start(args, format);
    std::vfprintf(Settings::log_file, format, args);
    va_end(args);
}

void reopen_log_file() {
    std::lock_guard<std::mutex> lock(io_mutex);
    if (Settings::log_file == nullptr) {
        return;
    }
    std::fclose(Settings::log_file);
    Settings::log_file = std::fopen(Settings::log_file_name.c_str(), "a");
}
