// What the build-time table generators share: C++ array text, and writing a generated source
// only when its text changed.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace generated_source {

inline void require(bool condition, const std::string& what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

// Writes the text only when it differs from the file's contents, so that an unchanged table
// is not compiled again.
inline void write_if_changed(const std::string& file_name, const std::string& text) {
    std::ifstream old(file_name, std::ios::binary);
    if (old) {
        std::ostringstream contents;
        contents << old.rdbuf();
        if (contents.str() == text) {
            return;
        }
    }
    std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
    out << text;
    require(static_cast<bool>(out), "cannot write " + file_name);
}

// "<declaration> = {" and the values, `per_line` to a line, each written by format(text, size,
// value) and followed by a comma; then "};".
template <typename Values, typename Format>
void write_array(std::ostringstream& out, const std::string& declaration, const Values& values, int per_line,
                 Format format) {
    out << declaration << " = {\n";
    char text[48];
    int column = 0;
    for (auto value : values) {
        format(text, sizeof text, value);
        out << (column == 0 ? "    " : " ") << text << ',';
        if (++column == per_line) {
            out << '\n';
            column = 0;
        }
    }
    if (column != 0) {
        out << '\n';
    }
    out << "};\n";
}

}  // namespace generated_source
