// Writing a whole output file so that a reader never sees it half written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An output file written to a new temporary file beside its name (the name cut short where
// the system would refuse it longer) and renamed into place by commit(), so that the name
// holds either its old contents or the whole new file. A symbolic link is followed and its
// target replaced. Refused when the name is an existing file that is not a regular file (a
// directory, a device, a pipe) and when it holds a NUL byte. Every failure is reported once
// through log_printf; a replacement that is destroyed without a successful commit removes its
// temporary file and leaves the old file as it was.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& file_name);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False once anything has failed; later writes and the commit then do nothing.
    bool good() const { return fd >= 0; }
    // Appends the bytes at the end of what was written.
    bool write(const void* data, std::size_t size);
    // Overwrites bytes already written, at that offset from the start (a header filled in last).
    bool write_at(std::uint64_t offset, const void* data, std::size_t size);
    // Closes the temporary file and renames it into place.
    bool commit();

private:
    bool fail(int code);

    std::string name;
    std::string target;
    std::string temporary;
    int fd = -1;
};

// Writes the text through a FileReplacement: true when the file holds all of it.
bool replace_file_contents(const std::string& file_name, const std::string& text);
