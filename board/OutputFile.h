// Writing a tool's output file whole, so that a failed write never leaves a truncated file.
#pragma once

#include <string>
#include <string_view>

// Makes `text` the whole contents of the file: it is written to a new temporary file in the
// same directory, which is then renamed over the file, so the old contents stay until the new
// ones are complete. A file that cannot be written is reported through log_printf and
// false is returned; the temporary file is then removed.
bool write_output_file(const std::string& file_name, std::string_view text);
