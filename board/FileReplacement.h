// Writing a whole output file so that a reader never sees it half written.
#pragma once

#include <string>

// Writes the text to a new temporary file beside file_name and renames it into place, so the
// file holds either its old contents or all of the new text. A symbolic link is followed and
// its target replaced. Refuses (false) when the name is an existing file that is not a regular
// file (a directory, a device, a pipe), or when creating, writing or renaming fails; the
// reason goes through log_printf and no temporary file is left behind.
bool replace_file_contents(const std::string& file_name, const std::string& text);
