#include "board/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "board/Logging.h"

namespace {

void report(const std::string& file_name, const char* reason) {
    log_printf("Cannot write %s: %s\n", file_name.c_str(), reason);
}

// The temporary name beside the target: its name with the suffix, the name cut short where
// both would pass the longest name the folder takes or the longest path (the suffix and
// O_EXCL keep cut names apart).
std::string temporary_name(const std::string& target, const std::string& suffix) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = target.substr(folder.size());
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    std::size_t kept = name.size();
    if (kept + suffix.size() > longest) {
        kept = longest > suffix.size() ? longest - suffix.size() : 0;
    }
    if (target.size() + suffix.size() >= PATH_MAX) {
        kept = std::min(kept, name.size() > suffix.size() ? name.size() - suffix.size() : 0);
    }
    return folder + name.substr(0, kept) + suffix;
}

// O_EXCL with a name of this process's own: an existing file is never taken over. The mode
// goes through the umask, as for a file the program creates directly.
int create_temporary(const std::string& target, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporary_name(
            target, ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& file_name) : name(file_name), target(file_name) {
    if (file_name.empty()) {
        report(name, "no file name");
        return;
    }
    // The system would see the name only up to the NUL and write another file.
    if (file_name.find('\0') != std::string::npos) {
        report(name, "a NUL byte in the name");
        return;
    }
    // Renaming over a link would replace the link itself, not the file it names.
    std::error_code error;
    if (std::filesystem::is_symlink(file_name, error)) {
        const auto resolved = std::filesystem::canonical(file_name, error);
        if (error) {
            report(name, "the link leads nowhere");
            return;
        }
        target = resolved.string();
    }
    struct stat existing{};
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        report(name, "not a regular file");
        return;
    }
    fd = create_temporary(target, temporary);
    if (fd < 0) {
        report(name, std::strerror(errno));
        temporary.clear();
    }
}

FileReplacement::~FileReplacement() {
    if (fd >= 0) {
        ::close(fd);
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
    }
}

// Takes the code as an argument because the calls made here may change errno.
bool FileReplacement::fail(int code) {
    report(name, std::strerror(code));
    ::close(fd);
    fd = -1;
    ::unlink(temporary.c_str());
    temporary.clear();
    return false;
}

bool FileReplacement::write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    // The system may accept fewer bytes than asked, so the loop goes on from where it stopped.
    while (fd >= 0 && size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return fd >= 0;
}

bool FileReplacement::write_at(std::uint64_t offset, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (fd >= 0 && size > 0) {
        // pwrite leaves the file position alone, so a later write still appends at the end.
        const ssize_t written = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        bytes += written;
        offset += static_cast<std::uint64_t>(written);
        size -= static_cast<std::size_t>(written);
    }
    return fd >= 0;
}

bool FileReplacement::commit() {
    if (fd < 0) {
        return false;
    }
    // Closing can report a delayed write error, so it must succeed before the old file is
    // replaced.
    if (::close(fd) != 0) {
        const int code = errno;
        fd = -1;
        report(name, std::strerror(code));
        ::unlink(temporary.c_str());
        temporary.clear();
        return false;
    }
    fd = -1;
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        report(name, std::strerror(code));
        ::unlink(temporary.c_str());
        temporary.clear();
        return false;
    }
    // The temporary name no longer exists after the rename, so the destructor must not unlink it.
    temporary.clear();
    return true;
}

bool replace_file_contents(const std::string& file_name, const std::string& text) {
    FileReplacement file(file_name);
    // If the write fails, commit is skipped and the old file stays.
    return file.write(text.data(), text.size()) && file.commit();
}
