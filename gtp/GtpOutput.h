// The GTP answer printers and the input log: standard output plus a copy in the log file.
#pragma once

#include <string>
#include <string_view>

// A success answer: "= " (or "=<id> " when id is not -1), the text, then an empty line.
void gtp_printf(int id, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A failure answer: the same with "? " (or "?<id> ").
void gtp_fail_printf(int id, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A text of several lines as one answer can carry it: an empty line ends a GTP answer, so the
// text loses its empty lines and its closing line feeds (the printer ends the answer).
std::string without_empty_lines(std::string_view text);

// Copies a raw input line to the log file as ">>" and the line; nothing without a log file.
void log_input(const std::string& line);
