#include "dialogs/scan_mask.h"
#include "core/mask_state_writes.h"

#include <cstring>
#include <string_view>

namespace {

constexpr size_t NAME_LENGTH = sizeof name_mask - 1;
constexpr size_t EXT_LENGTH = sizeof ext_mask - 1;
constexpr size_t TEXT_LENGTH = sizeof mask_text - 1;

// The part as typed, at most `length` characters, into part[length + 1].
void take_part(std::string_view typed, char* part, size_t length) {
    const size_t kept = typed.copy(part, length);
    part[kept] = '\0';
}

// Turns a '*' into '?' up to the part's full length, dropping whatever was
// typed after it; every character before it must be a mask character.
bool expand_part(char* part, size_t length) {
    const std::string_view allowed(mask_chars);
    for (size_t i = 0; part[i] != '\0'; ++i) {
        if (part[i] == '*') {
            std::memset(part + i, '?', length - i);
            part[length] = '\0';
            return true;
        }
        if (allowed.find(part[i]) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

int parse_mask(const char* text) {
    const std::string_view mask(text != nullptr ? text : "");
    // mask_text keeps the text whole, so a longer one cannot be stored.
    if (mask.empty() || mask.size() > TEXT_LENGTH) return 0;

    char name[NAME_LENGTH + 1] = "????????";
    char ext[EXT_LENGTH + 1] = "???";
    const size_t dot = mask.find('.');
    const std::string_view before = mask.substr(0, dot);
    const std::string_view after = dot == std::string_view::npos ? std::string_view() : mask.substr(dot + 1);
    if (!after.empty()) take_part(after, ext, EXT_LENGTH);
    if (!before.empty()) take_part(before, name, NAME_LENGTH);
    if (!expand_part(name, NAME_LENGTH) || !expand_part(ext, EXT_LENGTH)) return 0;

    std::memcpy(writable::name_mask, name, sizeof name_mask);
    std::memcpy(writable::ext_mask, ext, sizeof ext_mask);
    writable::mask_matches_all = std::strcmp(name, "????????") == 0 && std::strcmp(ext, "???") == 0 ? 1 : 0;
    take_part(mask, writable::mask_text, TEXT_LENGTH);
    return 1;
}
