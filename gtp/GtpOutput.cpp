/*
 * Turns printf-style arguments into framed GTP answers on standard output and keeps a copy in the
 * log file. Both printers take one path: format_text builds the text, then write_answer adds the
 * sign, the id and the closing empty line. Log writes, here and in log_input, happen under
 * io_mutex.
 */
#include "gtp/GtpOutput.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "board/Logging.h"
#include "gtp/Settings.h"

namespace {

// Formatting uses up a va_list, so the measuring pass runs on a copy and args stays fresh for the
// second pass. An empty result and a format error both give an empty string.
std::string format_text(const char* format, va_list args) {
    va_list probe;
    va_copy(probe, args);
    const int length = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

// The whole answer goes out in one write, so a controller never sees half of it.
void write_answer(char sign, int id, const std::string& text) {
    std::string answer(1, sign);
    if (id != -1) {
        answer += std::to_string(id);
    }
    answer += ' ';
    answer += text;
    answer += "\n\n";
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::fflush(stdout);

    // The lock also covers the null test, and standard output is already flushed by now.
    std::lock_guard<std::mutex> lock(io_mutex);
    if (Settings::log_file != nullptr) {
        std::fwrite(answer.data(), 1, answer.size(), Settings::log_file);
    }
}

}  // namespace

void gtp_printf(int id, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    write_answer('=', id, text);
}

void gtp_fail_printf(int id, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    write_answer('?', id, text);
}

// For example, "\na\n\nb\n" becomes "a\nb".
std::string without_empty_lines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (const char c : text) {
        if (c == '\n' && (lines.empty() || lines.back() == '\n')) {
            continue;
        }
        lines += c;
    }
    if (!lines.empty() && lines.back() == '\n') {
        lines.pop_back();
    }
    return lines;
}

void log_input(const std::string& line) {
    std::lock_guard<std::mutex> lock(io_mutex);
    if (Settings::log_file == nullptr) {
        return;
    }
    std::fputs(">>", Settings::log_file);
    std::fwrite(line.data(), 1, line.size(), Settings::log_file);
    std::fputc('\n', Settings::log_file);
}
