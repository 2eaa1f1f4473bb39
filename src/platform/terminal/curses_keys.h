// Keys read through curses: the input settings of a screen, the modified
// keys it must know, and one decoded key at a time.
#pragma once

#include <cstdint>

#include "platform/terminal/key_map.h"

namespace plat {

// Sets up the current curses screen's input: raw (Ctrl-C, Ctrl-S, Ctrl-Q,
// Ctrl-Z and Ctrl-\ are keys), no echo, no CR translation, keypad decoding,
// a 25 ms wait to tell a lone ESC from a sequence.  Finds the codes of the
// modified keys (Ctrl-Left ...) by their terminfo names and defines xterm's
// sequences for the Ctrl ones the description lacks.
RuntimeKeyCodes prepare_curses_input();

// clang-format off
enum class KeyEventKind {
    key,      // word holds the key
    resize,   // the terminal changed its size
    dropped,  // something came that is no PC key
    interrupted,  // a signal came; nothing was read
    nothing,      // the time ran out (or the input ended)
};
// clang-format on
struct KeyEvent {
    KeyEventKind kind = KeyEventKind::nothing;
    uint16_t word = 0;
};

// Reads one event from the current screen, waiting up to timeout_ms (-1:
// until one comes).
KeyEvent read_curses_key(int timeout_ms, const RuntimeKeyCodes& runtime_codes);

}  // namespace plat
