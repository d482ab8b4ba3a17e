#include "board/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "board/Logging.h"

namespace {

bool fail(const std::string& file_name, const char* reason) {
    log_printf("Cannot write %s: %s\n", file_name.c_str(), reason);
    return false;
}

bool write_all(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// O_EXCL with a name of this process's own: an existing file is never taken over. The mode
// goes through the umask, as for a file the program creates directly.
int create_temporary(const std::string& target, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool replace_file_contents(const std::string& file_name, const std::string& text) {
    if (file_name.empty()) {
        return fail(file_name, "no file name");
    }
    // Renaming over a link would replace the link itself, not the file it names.
    std::error_code error;
    std::string target = file_name;
    if (std::filesystem::is_symlink(file_name, error)) {
        const auto resolved = std::filesystem::canonical(file_name, error);
        if (error) {
            return fail(file_name, "the link leads nowhere");
        }
        target = resolved.string();
    }
    struct stat existing{};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return fail(file_name, "not a regular file");
    }

    std::string temporary;
    const int fd = create_temporary(target, temporary);
    if (fd < 0) {
        return fail(file_name, std::strerror(errno));
    }
    const bool written = write_all(fd, text);
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int code = written ? errno : write_errno;
        ::unlink(temporary.c_str());
        return fail(file_name, std::strerror(code));
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(file_name, std::strerror(code));
    }
    return true;
}
