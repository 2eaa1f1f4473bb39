/*
 * Translates characters, Alt combinations and curses key codes into PC key words. Keys with a name
 * go through two steps: a code or number first becomes a NamedKey with a Modifier, and
 * named_key_word then looks up the scan code for that pair. Characters skip the first step and get
 * their word from a few fixed cases, the US keyboard tables or code page 437. The functions share
 * constant tables and keep no state; codes assigned at run time are passed in by the caller.
 */
#include "platform/terminal/key_map.h"

#include <algorithm>
#include <array>

#include "platform/charset/cp437.h"
#include "platform/charset/key_words.h"
#include "platform/terminal/curses_api.h"

namespace plat {

namespace {

struct NamedKeyWords {
    uint8_t plain, shift, ctrl, alt;  // scan codes; 0: the PC has none
};

// Indexed by NamedKey.
constexpr std::array<NamedKeyWords, 23> named_key_scans = {{
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4C, 0x4C, 0x8F, 0x00},  // keypad 5
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Insert
    {0x53, 0x53, 0x93, 0xA3},  // Delete
}};

// One fixed curses code and its meaning. Function keys have no rows, because function_key
// calculates them from their number.
struct CursesKey {
    int code;
    NamedKey key;
    Modifier modifier;
};

// clang-format off
constexpr CursesKey curses_keys[] = {
    {KEY_HOME, NamedKey::home, Modifier::none},     {KEY_UP, NamedKey::up, Modifier::none},
    {KEY_PPAGE, NamedKey::pgup, Modifier::none},    {KEY_LEFT, NamedKey::left, Modifier::none},
    {KEY_B2, NamedKey::center, Modifier::none},     {KEY_RIGHT, NamedKey::right, Modifier::none},
    {KEY_END, NamedKey::end, Modifier::none},       {KEY_DOWN, NamedKey::down, Modifier::none},
    {KEY_NPAGE, NamedKey::pgdn, Modifier::none},    {KEY_IC, NamedKey::insert, Modifier::none},
    {KEY_DC, NamedKey::del, Modifier::none},
    // the keypad's corners, and vt220-style Find / Select for Home / End
    {KEY_A1, NamedKey::home, Modifier::none},       {KEY_A3, NamedKey::pgup, Modifier::none},
    {KEY_C1, NamedKey::end, Modifier::none},        {KEY_C3, NamedKey::pgdn, Modifier::none},
    {KEY_FIND, NamedKey::home, Modifier::none},     {KEY_SELECT, NamedKey::end, Modifier::none},
    // shifted keys curses names itself
    {KEY_SHOME, NamedKey::home, Modifier::shift},   {KEY_SR, NamedKey::up, Modifier::shift},
    {KEY_SPREVIOUS, NamedKey::pgup, Modifier::shift}, {KEY_SLEFT, NamedKey::left, Modifier::shift},
    {KEY_SRIGHT, NamedKey::right, Modifier::shift}, {KEY_SEND, NamedKey::end, Modifier::shift},
    {KEY_SF, NamedKey::down, Modifier::shift},      {KEY_SNEXT, NamedKey::pgdn, Modifier::shift},
    {KEY_SIC, NamedKey::insert, Modifier::shift},   {KEY_SDC, NamedKey::del, Modifier::shift},
};
// clang-format on

// xterm numbers its function keys on from F12: F13-F24 shifted, F25-F36
// with Ctrl, F37-F48 with Ctrl and Shift, F49-F60 with Alt.
std::optional<std::pair<NamedKey, Modifier>> function_key(int number) {
    // Five dozens make 60, so this check also keeps the index into by_dozen within 0 to 4.
    if (number < 1 || number > 60) return std::nullopt;
    constexpr Modifier by_dozen[] = {Modifier::none, Modifier::shift, Modifier::ctrl, Modifier::ctrl, Modifier::alt};
    // The remainder gives the key and the quotient the modifier: for 25, 24 % 12 = 0 is f1 and 24
    // / 12 = 2 is Ctrl, which ends as 0x5E00.
    const auto key = static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (number - 1) % 12);
    return std::pair{key, by_dozen[(number - 1) / 12]};
}

uint16_t scan_word(uint8_t scan, uint8_t ascii) { return static_cast<uint16_t>((scan << 8) | ascii); }

}  // namespace

uint16_t named_key_word(NamedKey key, Modifier modifier) {
    // The index is not checked, so a new NamedKey needs its row at the same position in the table:
    // home is 12, right after the twelve function keys.
    const NamedKeyWords& scans = named_key_scans[static_cast<size_t>(key)];
    const uint8_t scan = modifier == Modifier::shift  ? scans.shift
                         : modifier == Modifier::ctrl ? scans.ctrl
                         : modifier == Modifier::alt  ? scans.alt
                                                      : scans.plain;
    // A zero scan code would make the word 0x0000, which is reserved; Alt with keypad 5 therefore
    // gives KEYWORD_OTHER_EXTENDED.
    return scan != 0 ? scan_word(scan, 0) : KEYWORD_OTHER_EXTENDED;
}

Modifier xterm_modifier(int parameter) {
    const int bits = parameter - 1;
    // Parameter 0 gives -1, whose bits are all set and would read as Ctrl, so it has to stop here;
    // 99 gives 98, beyond the four modifier bits.
    if (bits <= 0 || bits > 15) return Modifier::none;
    // The order of the tests sets the priority: 6 gives 5, Ctrl and Shift together, and comes out
    // as Ctrl.
    if (bits & 4) return Modifier::ctrl;
    if (bits & 2) return Modifier::alt;
    if (bits & 1) return Modifier::shift;
    return Modifier::none;  // Meta alone: the PC has no such key
}

std::optional<uint16_t> char_key_word(char32_t c) {
    // 8, 9, 10 and 13 also lie between 1 and 26, so these cases must come first, or Backspace, Tab
    // and Enter would be handed to ctrl_key_word as letters.
    switch (c) {
    case 8:
    case 127: return 0x0E08;  // terminals send either for Backspace
    case 9: return 0x0F09;
    case 10: return 0x240A;  // Ctrl-J
    case 13: return 0x1C0D;
    case 27: return 0x011B;
    case 0: return 0x0300;   // Ctrl-@, as Ctrl-2 on the PC
    case 28: return 0x2B1C;  // Ctrl-backslash
    case 29: return 0x1B1D;  // Ctrl-]
    case 30: return 0x071E;  // Ctrl-^
    case 31: return 0x0C1F;  // Ctrl-_
    default: break;
    }
    // Character 3 becomes 'a' + 3 - 1, which is 'c'.
    if (c >= 1 && c <= 26) return ctrl_key_word(static_cast<char>('a' + c - 1));
    if (c < 128) return typed_key_word(static_cast<char>(c));
    const std::optional<uint8_t> byte = unicode_to_cp437(c);
    if (!byte) return std::nullopt;
    return scan_word(0, *byte);
}

std::optional<uint16_t> alt_key_word(char32_t c) {
    // '9' gives 0x78 + 8 = 0x80. '0' follows as 0x81, as on the keyboard's top row, but comes
    // before '1' in ASCII and so needs its own line.
    if (c >= '1' && c <= '9') return scan_word(static_cast<uint8_t>(0x78 + c - '1'), 0);
    if (c == '0') return scan_word(0x81, 0);
    if (c == '-') return scan_word(0x82, 0);
    if (c == '=') return scan_word(0x83, 0);
    constexpr char32_t alt_signs[] = {'[', ']', ';', '\'', '`', '\\', ',', '.', '/'};
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && std::find(std::begin(alt_signs), std::end(alt_signs), c) == std::end(alt_signs)) {
        return std::nullopt;
    }
    // Just ASCII letters and the listed signs get this far, which bounds the index. The low byte
    // is 0, so the character itself is not in the word.
    return scan_word(us_scan_codes[c], 0);
}

std::optional<std::pair<NamedKey, Modifier>> curses_named_key(int code, const RuntimeKeyCodes& runtime_codes) {
    // The run-time codes are searched first, so an entry there overrides the fixed table and the
    // function key range.
    for (const auto& [runtime_code, key] : runtime_codes) {
        if (runtime_code == code) return key;
    }
    for (const CursesKey& entry : curses_keys) {
        if (entry.code == code) return std::pair{entry.key, entry.modifier};
    }
    if (code >= KEY_F(1) && code <= KEY_F(60)) return function_key(code - KEY_F0);
    return std::nullopt;
}

std::optional<uint16_t> curses_key_word(int code, const RuntimeKeyCodes& runtime_codes) {
    if (const auto named = curses_named_key(code, runtime_codes)) {
        return named_key_word(named->first, named->second);
    }
    switch (code) {
    case KEY_BACKSPACE: return 0x0E08;
    case KEY_BTAB: return 0x0F00;
    case KEY_ENTER: return 0x1C0D;
    // Not a key press, so there is no word at all. The default below is different: a key was
    // pressed, but the PC has none like it.
    case KEY_RESIZE:
    case KEY_MOUSE: return std::nullopt;
    default: return KEYWORD_OTHER_EXTENDED;
    }
}

}  // namespace plat
