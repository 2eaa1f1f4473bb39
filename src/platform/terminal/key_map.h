// What the terminal's keys are on a PC keyboard: BIOS key words (scan code
// in the high byte, ASCII in the low byte, 0 for extended keys).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace plat {

// A key the PC has but the terminal reports as a code of its own.
// clang-format off
enum class NamedKey : uint8_t {
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    home, up, pgup, left, center, right, end, down, pgdn, insert, del,
};
// clang-format on
enum class Modifier : uint8_t { none, shift, ctrl, alt };

// An extended key the PC has no word for.  Never 0x0000: DOS keeps that
// for Ctrl-Break.
constexpr uint16_t KEYWORD_OTHER_EXTENDED = 0xFF00;

uint16_t named_key_word(NamedKey key, Modifier modifier);

// The modifier of an xterm sequence's second parameter (2 shift, 3 alt,
// 5 ctrl, combinations as bits of parameter - 1).  Ctrl wins over Alt,
// Alt over Shift, as the PC's BIOS has a word for one modifier only.
Modifier xterm_modifier(int parameter);

// A typed character: ASCII with its US-keyboard scan code (control codes as
// Ctrl and the letter's key, 127 and 8 as Backspace), other characters as
// their code page 437 byte with scan code 0.  nullopt for characters the
// PC cannot type.
std::optional<uint16_t> char_key_word(char32_t character);

// The character's key held with Alt (letters, digits and a few signs).
std::optional<uint16_t> alt_key_word(char32_t character);

// Key codes ncurses assigns at run time (to the modified keys), with the
// key each stands for.
using RuntimeKeyCodes = std::vector<std::pair<int, std::pair<NamedKey, Modifier>>>;

// An ncurses key code (wget_wch's KEY_CODE_YES) as a PC key.  nullopt for
// codes that are not keys (KEY_RESIZE, KEY_MOUSE) and for keys other than
// the named ones.
std::optional<std::pair<NamedKey, Modifier>> curses_named_key(int code, const RuntimeKeyCodes& runtime_codes);
// The same as a key word: named keys, Backspace, Back-Tab, keypad Enter,
// any other key as KEYWORD_OTHER_EXTENDED; nullopt when it is not a key.
std::optional<uint16_t> curses_key_word(int code, const RuntimeKeyCodes& runtime_codes);

}  // namespace plat
