#include "board/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "board/Logging.h"

namespace {

// Temporary files found in the way (left by a killed run) are stepped over, a few times.
constexpr int TEMPORARY_NAME_TRIES = 16;

std::atomic<unsigned> temporary_serial{0};

// Opens a temporary file beside file_name that did not exist before; its name is returned in
// temporary_name. Null (errno set) when none could be created.
std::FILE* open_temporary(const std::string& file_name, std::string& temporary_name) {
    for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES; attempt++) {
        temporary_name = file_name + ".tmp" + std::to_string(getpid()) + "-" +
                         std::to_string(temporary_serial.fetch_add(1));
        // "x": fails instead of truncating a file that is already there.
        std::FILE* file = std::fopen(temporary_name.c_str(), "wbx");
        if (file != nullptr || errno != EEXIST) {
            return file;
        }
    }
    return nullptr;
}

bool report_failure(const std::string& file_name, int error) {
    log_printf("Cannot write %s: %s\n", file_name.c_str(), std::strerror(error));
    return false;
}

// The error of the call that just failed; EIO when it did not say.
int last_error() {
    return errno != 0 ? errno : EIO;
}

}  // namespace

bool write_output_file(const std::string& file_name, std::string_view text) {
    std::string temporary_name;
    errno = 0;
    std::FILE* file = open_temporary(file_name, temporary_name);
    if (file == nullptr) {
        return report_failure(file_name, last_error());
    }
    int error = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        error = last_error();
    }
    // Buffered data reach the disk at the close, whose failure is as bad as a failed write.
    if (std::fclose(file) != 0 && error == 0) {
        error = last_error();
    }
    if (error == 0 && std::rename(temporary_name.c_str(), file_name.c_str()) != 0) {
        error = last_error();
    }
    if (error != 0) {
        std::remove(temporary_name.c_str());
        return report_failure(file_name, error);
    }
    return true;
}
