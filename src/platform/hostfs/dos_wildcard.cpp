/*
 * Brings patterns and names to one fixed layout, so that matching is a single pass over 11
 * positions, with no backtracking and no thought of where the dot stood.
 */
#include "platform/hostfs/dos_wildcard.h"

namespace plat {

namespace {

// Writes one part into its field of the padded form.
void pad_part(std::string_view part, char* field, size_t width) {
    for (size_t i = 0; i < width; ++i) field[i] = ' ';
    for (size_t i = 0; i < width && i < part.size(); ++i) {
        if (part[i] == '*') {
            // What follows the star in its part is dropped: "A*B" gives 'A' and seven '?'.
            for (size_t j = i; j < width; ++j) field[j] = '?';
            return;
        }
        field[i] = part[i];
    }
}

}  // namespace

PaddedName padded_pattern(std::string_view pattern) {
    PaddedName padded;
    // Split at the first dot, "." would come out all blank and ".." as a blank base with extension
    // ".".
    if (pattern == "." || pattern == "..") {
        pad_part(pattern, padded.data(), 8);
        pad_part("", padded.data() + 8, 3);
        return padded;
    }
    const size_t dot = pattern.find('.');
    pad_part(pattern.substr(0, dot), padded.data(), 8);
    pad_part(dot == std::string_view::npos ? "" : pattern.substr(dot + 1), padded.data() + 8, 3);
    return padded;
}

PaddedName padded_name(std::string_view name) { return padded_pattern(name); }

bool wildcard_matches(const PaddedName& pattern, const PaddedName& name) {
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

}  // namespace plat
