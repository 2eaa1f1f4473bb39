// Text as the screen shows it: a field read off a row without its blanks,
// and what a row or a field shows for a shorter or longer text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Without the blanks at either end.
inline std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Without the blanks at its end.
inline std::string trimmed_end(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? "" : std::string(text.substr(0, end + 1));
}

// Exactly width characters (a screen row unless told): blanks after a
// shorter text, a longer one cut.
inline std::string padded(std::string_view text, size_t width = 80) {
    std::string shown(text.substr(0, width));
    shown.resize(width, ' ');
    return shown;
}
