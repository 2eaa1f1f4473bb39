// The controlling terminal, as the rest of the platform uses it.  Only this
// folder talks to ncurses and termios.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat {

// ---- Start-up ------------------------------------------------------------------
// Opens the controlling terminal (/dev/tty), or without one the terminal
// that standard input and output both are, saves its settings and reads the
// terminfo entry of $TERM (an unknown type is taken as an xterm).  Sets
// runtime().tty_fd.  Returns false when there is no terminal: the platform
// then runs headless.
bool tty_open();
// Colours the terminal's description offers (0 when unknown).
int tty_colors();
// Whether the terminal can place the cursor (TERM=dumb, for one, cannot):
// without that no screen can be drawn on it.
bool tty_addressable();
// Gives the terminal up before anything was drawn on it: the program runs
// as without one.
void tty_release();

// ---- Plain terminal (before the kit starts and after it shuts down) ----------
// Text in code page 437, shown as UTF-8 (or an ASCII fallback when the
// locale's character set is not UTF-8).  '\n' and '\r' are passed on as
// line controls; every other byte is a character.
void tty_plain_write(std::string_view cp437_text);
// Colours and video attributes of an attribute byte (mono: as the MDA shows
// them).  0x07 is the terminal's own normal text.
void tty_plain_attr(uint8_t attribute);
void tty_plain_clear();
// 1-based column; row 0 stays on the current row.
void tty_plain_move(int col, int row);

// ---- Screen (while the kit runs) -----------------------------------------------
// Takes the terminal over with ncurses (the alternate screen) and shows the
// active video memory and the BIOS cursor.  A terminal smaller than 80 x 25
// shows a notice to enlarge it instead, until it is large enough.
bool screen_start();
// Gives the terminal back: the normal screen and the user's settings return.
void screen_stop();
// Sends the changed cells and the cursor now.
void screen_flush();
// The same, at most about every 50 ms (cheap to call often), and only on
// the thread that started the screen.
void screen_flush_if_due();
// Reads one key from the terminal as a BIOS key word, waiting up to
// timeout_ms (-1 until one comes).  Returns false when none came, or when
// the terminal can no longer be read.  Resizes are handled inside; keys
// typed while the terminal is too small are dropped.
bool screen_read_key(int timeout_ms, uint16_t* key_word);

// ---- Plain-mode keys (before the kit starts) -------------------------------------
// The same for the plain terminal, which is raw for the wait only.
bool tty_read_key_raw(int timeout_ms, uint16_t* key_word);

// ---- Both modes -------------------------------------------------------------------
// The bell: through curses in screen mode, BEL in plain mode, nothing
// headless.
void terminal_bell();
// Puts the terminal back to how the user had it.  Async-signal-safe.
void terminal_restore_emergency();
// Normal restore at exit.
void terminal_close();

}  // namespace plat
