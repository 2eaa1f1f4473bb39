#include "platform/charset/cp437.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace plat {

namespace {

// clang-format off
constexpr std::array<char16_t, 256> glyphs = {
    // 0x00: blank, then the pictures of the control codes
    u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',
    u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼',
    // 0x20 .. 0x7E: ASCII
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'⌂',
    // 0x80: accented letters and currency
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    // 0xB0: shades, box drawing, blocks
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    // 0xE0: Greek and mathematics
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u' ',
};
// clang-format on

constexpr char box_fallback(char32_t glyph) {
    // The '+' for corners, tees and crossings relies on the caller passing box drawing glyphs
    // alone.
    switch (glyph) {
    case u'─':
    case u'═': return '-';
    case u'│':
    case u'║': return '|';
    default: return '+';
    }
}

// Goes by the byte, not the glyph, and comes last in ascii_fallback, so its '?' also serves
// letters such as 0x82.
constexpr char arrow_fallback(uint8_t byte) {
    switch (byte) {
    case 0x18:
    case 0x1E: return '^';
    case 0x19:
    case 0x1F: return 'v';
    case 0x1A:
    case 0x10: return '>';
    case 0x1B:
    case 0x11: return '<';
    default: return '?';
    }
}

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) { return glyphs[byte]; }

char ascii_fallback(uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) return static_cast<char>(byte);
    // Without this both blanks would fall through to '?'.
    if (byte == 0x00 || byte == 0xFF) return ' ';
    const char32_t glyph = glyphs[byte];
    if (glyph >= U'─' && glyph <= U'╿') return box_fallback(glyph);  // box drawing block
    if (glyph >= U'▀' && glyph <= U'▓') return '#';                  // block elements
    // The square is U+25A0, beyond the block elements tested above.
    if (byte == 0xFE) return '#';
    return arrow_fallback(byte);
}

std::optional<uint8_t> unicode_to_cp437(char32_t character) {
    // ASCII gets no byte here, so the caller must handle it before or after asking.
    if (character < 0x80) return std::nullopt;
    // The table holds an ordinary space at 0xFF, so the search below would miss this character.
    if (character == U'\u00A0') return 0xFF;  // shown as a plain blank, typed as itself
    const auto high = std::find(glyphs.begin() + 0x80, glyphs.end(), character);
    if (high == glyphs.end()) return std::nullopt;
    // Counted from the table's start, not from where the search began, so the index is the byte
    // itself: é gives 0x82.
    return static_cast<uint8_t>(high - glyphs.begin());
}

void append_utf8(std::string& out, char32_t c) {
    auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        // For é, U+00E9, the top bits give 0xC3 and the low six 0xA9.
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

// Writes *character only when it returns a positive length.
int decode_utf8(std::string_view bytes, char32_t* character) {
    if (bytes.empty()) return 0;
    const auto lead = static_cast<uint8_t>(bytes[0]);
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;  // overlong forms are invalid
    if (lead < 0x80) {
        *character = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        // A continuation byte (0x80..0xBF) or 0xF8..0xFF cannot start a character.
        return -1;
    }
    // Bytes are checked in order, so a wrong byte gives -1 even if later ones are still to come,
    // while a correct but short start gives 0.
    for (int i = 1; i < length; ++i) {
        if (i >= static_cast<int>(bytes.size())) return 0;
        const auto next = static_cast<uint8_t>(bytes[i]);
        if ((next & 0xC0) != 0x80) return -1;
        value = (value << 6) | (next & 0x3F);
    }
    // Checked once all bytes are in: C0 80 yields 0, below 0x80, and ED A0 80 yields the surrogate
    // 0xD800.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
    *character = value;
    return length;
}

}  // namespace plat
