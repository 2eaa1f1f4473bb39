/*
 * Decodes UTF-8 into characters, joining combining marks to the letter before them, and maps small
 * letters to capitals. Both jobs look up sorted tables by binary search, so the tables must stay
 * in ascending order or entries will be missed.
 */
#include "platform/charset/unicode.h"

#include <algorithm>
#include <tuple>

#include "platform/charset/compositions.h"
#include "platform/charset/cp437.h"
#include "platform/charset/upper_case.h"

namespace plat {

namespace {

// The composition of a letter and a mark, or 0.
char32_t composed(char32_t base, char32_t mark) {
    const Composition* end = compositions + composition_count;
    const Composition* found = std::lower_bound(
        compositions, end, Composition{base, mark, 0},
        [](const Composition& a, const Composition& b) { return std::tie(a.base, a.mark) < std::tie(b.base, b.mark); });
    // lower_bound may stop at the next larger entry, so both fields must match.
    return found != end && found->base == base && found->mark == mark ? found->composed : 0;
}

}  // namespace

std::u32string decode_composed(std::string_view bytes) {
    std::u32string characters;
    while (!bytes.empty()) {
        char32_t c = 0;
        const int length = decode_utf8(bytes, &c);
        // Dropping a single byte keeps the loop moving; a cut-off E6 97 gives two kNotUtf8.
        if (length <= 0) {  // not UTF-8, or cut off at the end
            characters.push_back(kNotUtf8);
            bytes.remove_prefix(1);
            continue;
        }
        bytes.remove_prefix(static_cast<size_t>(length));
        // The last character may itself be a composition, which lets a second mark join it.
        const char32_t pair = characters.empty() || characters.back() == kNotUtf8 ? 0 : composed(characters.back(), c);
        if (pair != 0) characters.back() = pair;
        else characters.push_back(c);
    }
    return characters;
}

char32_t simple_upper(char32_t c) {
    if (c < 0x80) return c >= U'a' && c <= U'z' ? c - 0x20 : c;
    const CasePair* end = upper_cases + upper_case_count;
    const CasePair* found =
        std::lower_bound(upper_cases, end, c, [](const CasePair& pair, char32_t small) { return pair.small < small; });
    return found != end && found->small == c ? found->capital : c;
}

}  // namespace plat
