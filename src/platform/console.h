// The run-time library's console: a text window (1-based coordinates), a
// text attribute, the cursor, formatted and single-character output at the
// cursor with scrolling inside the window, clearing, and reading and writing
// screen rectangles of cells.
//
// While the text-window kit runs (win_init .. win_shutdown) the console
// writes into the video memory of the adapter in use, at the BIOS cursor.
// Before and after, it is the plain terminal: its output goes to the
// controlling terminal with colours, even when standard output is redirected
// (without a terminal it goes to standard error as plain text), and standard
// output stays plain; standard output is flushed before each such write, so
// the two appear in the order the program wrote them.  On the plain terminal
// the console keeps its own idea of the cursor: con_gotoxy to the row it
// believes current moves only along that row, so centring text on "the
// current row" works even where the real row is unknown.
//
// Headless (no terminal), the console always writes into video memory, as
// while the kit runs; what it prints while the kit is not running also goes
// to standard error byte for byte as given (control characters included),
// and is recorded the same way for headless_console_text().
#pragma once

// Text window, 1-based inclusive screen coordinates (1..80, 1..25); one
// that does not fit the screen is ignored.  The cursor goes to its home.
void con_window(int left, int top, int right, int bottom);
// Attribute byte for the following output (low nibble foreground, bits 4-6
// background, bit 7 blink).
void con_textattr(int attribute);
int con_gettextattr();
// Cursor position inside the text window, 1-based; a position outside the
// window is ignored.
void con_gotoxy(int x, int y);
int con_wherex();
int con_wherey();
// Output at the cursor.  '\n' moves one row down, '\r' to the window's
// first column, '\a' sounds the bell, '\b' moves one column left; every other
// byte is a code page 437 character.  Output past the window's right edge
// continues on the next row; past its bottom the window scrolls up (the new
// bottom row blank in the current attribute).  As in conio, '\n' keeps the
// column (on the plain terminal the line discipline returns the carriage).
// con_cprintf and con_cputs return the number of bytes written, con_putch
// the character.
int con_cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int con_cputs(const char* text);
int con_putch(int character);
// Clears the text window in the current attribute and homes the cursor.
void con_clrscr();
// Screen rectangles, 1-based inclusive, cells row by row, two bytes each
// (character, attribute).  Return 1 on success, 0 for a rectangle outside
// the screen.
int con_gettext(int left, int top, int right, int bottom, void* cells);
int con_puttext(int left, int top, int right, int bottom, const void* cells);
// Turbo C's directvideo switch; output always goes to video memory here.
void con_set_direct_video(int on);
