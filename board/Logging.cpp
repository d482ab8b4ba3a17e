#include "board/Logging.h"

#include <fcntl.h>
#include <unistd.h>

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

std::FILE* open_log_for_append(const std::string& name) {
    // Without O_NONBLOCK, opening a FIFO that nobody reads waits for a reader for ever; with
    // it, that open fails at once and the run goes on without a log.
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                          0666);
    if (fd < 0) {
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "a");
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

void reopen_log_file() {
    enum class Failure { NONE, WRITE, REOPEN } failure = Failure::NONE;
    {
        std::lock_guard<std::mutex> lock(io_mutex);
        if (Settings::log_file == nullptr) {
            return;
        }
        // The close writes what is still buffered, so it tells whether this command's lines
        // reached the file (a full disk, /dev/full).
        const bool written = std::ferror(Settings::log_file) == 0;
        if (std::fclose(Settings::log_file) != 0 || !written) {
            Settings::log_file = nullptr;
            failure = Failure::WRITE;
        } else {
            Settings::log_file = open_log_for_append(Settings::log_file_name);
            if (Settings::log_file == nullptr) {
                failure = Failure::REOPEN;
            }
        }
    }
    // Said once, outside the lock that log_printf takes itself; the log is closed by now.
    const char* name = Settings::log_file_name.c_str();
    if (failure == Failure::WRITE) {
        log_printf("Could not write to log file %s; logging stops.\n", name);
    } else if (failure == Failure::REOPEN) {
        log_printf("Could not open log file %s again; logging stops.\n", name);
    }
}
