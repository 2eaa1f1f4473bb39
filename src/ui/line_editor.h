// The one-line entry field, inside a shown popup.
#pragma once

#include <cstdint>

using LineEditHelp = void (*)();
using LineEditKeys = uint16_t (*)(int);   // called with 0; read_key convention
using LineEditBeep = void (*)(uint16_t);  // called with ERROR_TONE_HZ for a refused key

// Edits buffer (room for width + 1) in the field of `width` cells at (col,
// row) of the popup; only characters of `allowed` are taken, in upper case.
// 1 for Enter, 0 for Esc; -2 bad popup handle, -1 popup not shown, -3 width
// 0, -4 no key source.
int16_t edit_line(int popup, char* buffer, int16_t width, int16_t col, int16_t row, const char* allowed,
                  LineEditHelp help_hook, LineEditKeys read_key_fn, LineEditBeep beep_fn);
