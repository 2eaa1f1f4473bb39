// parse_mask over any text: 1 with the whole mask updated, or 0 with
// nothing changed; an accepted mask expands to parts of mask characters
// that a second parse of the stored text gives again.
#include <cstring>
#include <string>
#include <string_view>

#include "dialogs/scan_mask.h"
#include "fuzz_support.h"

namespace {

struct Mask {
    std::string text, name, ext;
    int matches_all;
    bool operator==(const Mask&) const = default;
};

Mask current_mask() { return {mask_text, name_mask, ext_mask, mask_matches_all}; }

bool only_mask_chars(std::string_view part) { return part.find_first_not_of(mask_chars) == std::string_view::npos; }

// What a part of the typed text becomes in a field of `length`: cut to the
// field, a '*' filling the rest with '?', an empty part all '?'.  Empty
// result: the part holds a character no mask may hold.
std::string expected_part(std::string_view typed, size_t length) {
    if (typed.empty()) return std::string(length, '?');
    typed = typed.substr(0, length);
    const size_t star = typed.find('*');
    const std::string_view literal = typed.substr(0, star);
    if (!only_mask_chars(literal)) return "";
    if (star == std::string_view::npos) return std::string(literal);
    return std::string(literal) + std::string(length - star, '?');
}

void check_accepted(const std::string& text, const Mask& mask) {
    const size_t dot = text.find('.');
    const std::string name = expected_part(std::string_view(text).substr(0, dot), 8);
    const std::string ext = dot == std::string::npos ? "???" : expected_part(std::string_view(text).substr(dot + 1), 3);
    FUZZ_CHECK(!name.empty() && !ext.empty(), "accepted a mask with a character no mask may hold: " + text);
    FUZZ_CHECK(mask.text == text, "stored text " + mask.text + " for " + text);
    FUZZ_CHECK(mask.name == name, "name part " + mask.name + " for " + text);
    FUZZ_CHECK(mask.ext == ext, "extension part " + mask.ext + " for " + text);
    FUZZ_CHECK(only_mask_chars(mask.name) && only_mask_chars(mask.ext), text);
    FUZZ_CHECK(mask.matches_all == (mask.name == "????????" && mask.ext == "???"), text);
    // The stored text, parsed again, is the same mask.
    FUZZ_CHECK(parse_mask(mask_text) == 1 && current_mask() == mask, "a second parse differs for " + text);
}

void check_refused(const std::string& text, const Mask& before) {
    FUZZ_CHECK(current_mask() == before, "a refused mask changed the stored one: " + text);
    if (text.empty() || text.size() > 12) return;
    const size_t dot = text.find('.');
    const bool name_ok = !expected_part(std::string_view(text).substr(0, dot), 8).empty();
    const bool ext_ok = dot == std::string::npos || !expected_part(std::string_view(text).substr(dot + 1), 3).empty();
    FUZZ_CHECK(!(name_ok && ext_ok), "refused a well-formed mask: " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    // The previous mask stays from input to input: a refusal must leave
    // whatever was there.
    const std::string text(input.until('\0'));
    const Mask before = current_mask();
    const int result = parse_mask(text.c_str());
    FUZZ_CHECK(result == 0 || result == 1, "result " + std::to_string(result));
    if (result == 1) check_accepted(text, current_mask());
    else check_refused(text, before);
    return 0;
}
