// The keys the program names, in each form it meets them.  The keyboard
// gives a BIOS key word (KEYWORD_*, scan code * 256 + ASCII, from
// platform/bios.h with typed_key_word and ctrl_key_word for the rest); the
// program works with one of two codes made from it here, and nowhere else:
//   READ_KEY_*  what read_key gives, and what the key queue of an unattended
//               run holds: the ASCII code when the key has one, else the
//               word itself, scan code * 256;
//   VIEW_KEY_*  what read_view_key gives (the viewer and the drive dialog):
//               the ASCII code when the key has one, else 0xFF00 | scan code.
#pragma once

#include <cstdint>

#include "platform/bios.h"

constexpr uint16_t read_key_code(uint16_t word) {
    return (word & 0xFF) != 0 ? static_cast<uint16_t>(word & 0xFF) : word;
}
constexpr uint16_t view_key_code(uint16_t word) {
    return (word & 0xFF) != 0 ? static_cast<uint16_t>(word & 0xFF) : static_cast<uint16_t>(0xFF00 | word >> 8);
}

constexpr uint16_t READ_KEY_ENTER = read_key_code(KEYWORD_ENTER);
constexpr uint16_t READ_KEY_ESC = read_key_code(KEYWORD_ESC);
constexpr uint16_t READ_KEY_BACKSPACE = read_key_code(KEYWORD_BACKSPACE);
constexpr uint16_t READ_KEY_F1 = read_key_code(KEYWORD_F1);
constexpr uint16_t READ_KEY_F2 = read_key_code(KEYWORD_F2);
constexpr uint16_t READ_KEY_F3 = read_key_code(KEYWORD_F3);
constexpr uint16_t READ_KEY_F4 = read_key_code(KEYWORD_F4);
constexpr uint16_t READ_KEY_F5 = read_key_code(KEYWORD_F5);
constexpr uint16_t READ_KEY_F6 = read_key_code(KEYWORD_F6);
constexpr uint16_t READ_KEY_F7 = read_key_code(KEYWORD_F7);
constexpr uint16_t READ_KEY_F8 = read_key_code(KEYWORD_F8);
constexpr uint16_t READ_KEY_F9 = read_key_code(KEYWORD_F9);
constexpr uint16_t READ_KEY_F10 = read_key_code(KEYWORD_F10);
constexpr uint16_t READ_KEY_HOME = read_key_code(KEYWORD_HOME);
constexpr uint16_t READ_KEY_UP = read_key_code(KEYWORD_UP);
constexpr uint16_t READ_KEY_PGUP = read_key_code(KEYWORD_PGUP);
constexpr uint16_t READ_KEY_LEFT = read_key_code(KEYWORD_LEFT);
constexpr uint16_t READ_KEY_RIGHT = read_key_code(KEYWORD_RIGHT);
constexpr uint16_t READ_KEY_END = read_key_code(KEYWORD_END);
constexpr uint16_t READ_KEY_DOWN = read_key_code(KEYWORD_DOWN);
constexpr uint16_t READ_KEY_PGDN = read_key_code(KEYWORD_PGDN);
constexpr uint16_t READ_KEY_ALT_T = read_key_code(KEYWORD_ALT_T);
constexpr uint16_t READ_KEY_ALT_U = read_key_code(KEYWORD_ALT_U);

constexpr uint16_t VIEW_KEY_ENTER = view_key_code(KEYWORD_ENTER);
constexpr uint16_t VIEW_KEY_ESC = view_key_code(KEYWORD_ESC);
constexpr uint16_t VIEW_KEY_F1 = view_key_code(KEYWORD_F1);
constexpr uint16_t VIEW_KEY_HOME = view_key_code(KEYWORD_HOME);
constexpr uint16_t VIEW_KEY_UP = view_key_code(KEYWORD_UP);
constexpr uint16_t VIEW_KEY_PGUP = view_key_code(KEYWORD_PGUP);
constexpr uint16_t VIEW_KEY_LEFT = view_key_code(KEYWORD_LEFT);
constexpr uint16_t VIEW_KEY_RIGHT = view_key_code(KEYWORD_RIGHT);
constexpr uint16_t VIEW_KEY_END = view_key_code(KEYWORD_END);
constexpr uint16_t VIEW_KEY_DOWN = view_key_code(KEYWORD_DOWN);
constexpr uint16_t VIEW_KEY_PGDN = view_key_code(KEYWORD_PGDN);
constexpr uint16_t VIEW_KEY_CTRL_LEFT = view_key_code(KEYWORD_CTRL_LEFT);
constexpr uint16_t VIEW_KEY_CTRL_RIGHT = view_key_code(KEYWORD_CTRL_RIGHT);
constexpr uint16_t VIEW_KEY_CTRL_PGDN = view_key_code(KEYWORD_CTRL_PGDN);
constexpr uint16_t VIEW_KEY_CTRL_HOME = view_key_code(KEYWORD_CTRL_HOME);
constexpr uint16_t VIEW_KEY_CTRL_PGUP = view_key_code(KEYWORD_CTRL_PGUP);
