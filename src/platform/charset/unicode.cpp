#include "platform/charset/unicode.h"

#include <algorithm>
#include <tuple>

#include "platform/charset/compositions.h"
#include "platform/charset/cp437.h"

namespace plat {

namespace {

// The composition of a letter and a mark, or 0.
char32_t composed(char32_t base, char32_t mark) {
    const Composition* end = compositions + composition_count;
    const Composition* found = std::lower_bound(compositions, end, Composition{base, mark, 0},
                                                [](const Composition& a, const Composition& b) {
                                                    return std::tie(a.base, a.mark) < std::tie(b.base, b.mark);
                                                });
    return found != end && found->base == base && found->mark == mark ? found->composed : 0;
}

// Latin Extended-A pairs a capital with its small letter: the capital even
// in most of the block, odd in two runs.
char32_t latin_extended_a_upper(char32_t c) {
    if (c == 0x0131) return U'I';  // dotless i
    if (c == 0x017F) return U'S';  // long s
    if (c == 0x0138 || c == 0x0149) return c;  // kra, n preceded by apostrophe: no capital
    const bool odd_capitals = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    const bool small = odd_capitals ? (c % 2 == 0) : (c % 2 == 1);
    return small ? c - 1 : c;
}

char32_t greek_upper(char32_t c) {
    if (c == 0x03C2) return 0x03A3;                  // final sigma
    if (c >= 0x03B1 && c <= 0x03CB) return c - 0x20;  // alpha to upsilon with dialytika
    if (c == 0x03AC) return 0x0386;
    if (c >= 0x03AD && c <= 0x03AF) return c - 0x25;
    if (c == 0x03CC) return 0x038C;
    if (c == 0x03CD || c == 0x03CE) return c - 0x3F;
    return c;
}

char32_t cyrillic_upper(char32_t c) {
    if (c >= 0x0430 && c <= 0x044F) return c - 0x20;
    if (c >= 0x0450 && c <= 0x045F) return c - 0x50;
    return c;
}

}  // namespace

std::u32string decode_composed(std::string_view bytes) {
    std::u32string characters;
    while (!bytes.empty()) {
        char32_t c = 0;
        const int length = decode_utf8(bytes, &c);
        if (length <= 0) {  // not UTF-8, or cut off at the end
            characters.push_back(kNotUtf8);
            bytes.remove_prefix(1);
            continue;
        }
        bytes.remove_prefix(static_cast<size_t>(length));
        const char32_t pair = characters.empty() || characters.back() == kNotUtf8 ? 0 : composed(characters.back(), c);
        if (pair != 0) characters.back() = pair;
        else characters.push_back(c);
    }
    return characters;
}

char32_t simple_upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c < 0x80) return c;
    if (c == 0x00B5) return 0x039C;                              // micro sign: Greek capital mu
    if (c == 0x00FF) return 0x0178;                              // y with diaeresis
    if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) return c - 0x20;
    if (c >= 0x0100 && c <= 0x017F) return latin_extended_a_upper(c);
    if (c == 0x0192) return 0x0191;  // f with hook, which code page 437 has

    if (c >= 0x0370 && c <= 0x03FF) return greek_upper(c);
    if (c >= 0x0400 && c <= 0x04FF) return cyrillic_upper(c);
    return c;
}

}  // namespace plat
