// The text-window kit: virtual windows of cells that may be larger than their
// visible view, with frames, titles and palette slots, stacked on screen and
// composed into the video memory of the adapter in use.  The kit knows only
// its own windows: popups that a program copies straight into video memory
// are invisible to it.
//
// Coordinates inside a window are 0-based (row, column) of its virtual
// screen; window positions are the 0-based screen row and column of the
// view's first cell, the frame lying one cell outside.  Every drawing call
// takes a palette slot (1..64, -1 = the window's own slot, 0 = the default
// slot) that maps to an attribute byte; cells keep their slot, so a palette
// change shows at once on every cell drawn in that slot.  Text is clipped at
// the window's last column, never wrapped; a row or start column outside the
// window writes nothing.
//
// The kit writes only the screen cells a call changes and where the window
// is topmost (win_hide: the cells it uncovers), so what a program copied
// straight into video memory elsewhere stays on screen.  Cells under no
// window show the screen as it was at win_init.
//
// Results: 0 (or a handle) for success, a negative WIN_ERR_* code otherwise.
#pragma once

constexpr int WIN_ERR_STATE = -1;     // kit not started, or no room for a window
constexpr int WIN_ERR_HANDLE = -2;    // no such window
constexpr int WIN_ERR_ARGUMENT = -3;  // position or size outside the window
constexpr int WIN_ERR_TERMINAL = -4;  // the terminal cannot be set up

constexpr int WIN_SLOT_OWN = -1;  // slot argument: the window's own slot
constexpr int WIN_PALETTE_SLOTS = 64;

constexpr int WIN_TITLE_TOP = 1;
constexpr int WIN_TITLE_BOTTOM = 2;
constexpr int WIN_TITLE_LEFT = -1;   // title positions; >= 0 is an offset
constexpr int WIN_TITLE_RIGHT = -2;  // from the corner
constexpr int WIN_TITLE_CENTRE = -3;

// Starts the kit and takes over the terminal.  video_mode -1 keeps the
// adapter's current mode (the only one here: 80 x 25 text); text_mode is the
// 80 x 25 text mode expected on a colour adapter (2 or 3; a monochrome one
// is always 7); max_windows is the most windows the kit will hold;
// hide_cursor 1 starts with the hardware cursor hidden.  The default palette
// maps every slot to 0x07 except slot 14 (0x05 in colour, 0x0F on a
// monochrome adapter).  Returns 0, or nonzero when the kit cannot start
// (WIN_ERR_STATE when it runs already, WIN_ERR_TERMINAL when the terminal
// cannot be taken over).  The palette, the default slot (1) and the fill
// character (' ') start anew each time.
int win_init(int video_mode, int text_mode, int max_windows, int hide_cursor);
// Removes every window and gives the terminal back as a plain terminal.
// The screen keeps its last picture; the cursor gets its shape from before
// win_init back.
void win_shutdown();

// A new window of rows x cols blank cells in the slot, not on screen, placed
// at (0, 0), without frame, its view the whole window, on top of the stack.
// Sizes go up to 1000 rows and 256 columns.  flags must be 0.  Returns its
// handle (1 or more) or a negative error (WIN_ERR_STATE when max_windows
// windows exist).
int win_create(int rows, int cols, int slot, int flags);
int win_locate(int window, int row, int col);
// The visible part: rows x cols of the virtual screen from (origin_row,
// origin_col).
int win_set_view(int window, int rows, int cols, int origin_row, int origin_col);
// Moves the view's origin, keeping its size; clamped to the window.
int win_scroll_view_to(int window, int row, int col);
// A frame drawn in the slot from the first six of the eleven characters of
// frame_chars: horizontal, vertical, top-left, top-right, bottom-right,
// bottom-left.
int win_set_border(int window, int slot, const char* frame_chars);
// A title on the top (1) or bottom (2) edge of the frame, replacing the one
// there; position -3 centres it: it starts (view width - length) / 2 cells
// after the left corner, the first cell beside the corner counting as 0.
// -1 starts it at 1, -2 ends it one cell before the right corner, and 0 or
// more is the start itself.  It is clipped to the edge; the rest of the edge
// is the frame's line.
int win_set_title(int window, int side, int position, int slot, const char* text);

// Maps the slot to the attribute byte and redraws at once every screen cell
// that a window shows in that slot (a popup over such cells is drawn over).
int win_set_palette(int slot, int attribute);
// The slot that slot 0 stands for in drawing calls.
int win_set_default_attr(int slot);
// The character that fills blank cells (creation, clearing, scrolling).
int win_set_fill_char(int character);

// Shows the window with its frame; on_top 1 puts it above all others (and
// draws it anew when it is shown already), 0 keeps its place in the stack.
// flags must be 0.
int win_show(int window, int on_top, int flags);
// Takes the window off the screen; what lies beneath shows again.  Hiding
// a hidden window does nothing.
int win_hide(int window);

int win_puts_at(int window, int row, int col, int slot, const char* text);
int win_printf_at(int window, int row, int col, int slot, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int win_putc_at(int window, int row, int col, int slot, int character);
// Gives the slot to as many cells as text has characters, keeping the
// characters.
int win_recolor_at(int window, int row, int col, int slot, const char* text);
// Fills the whole window with blanks in its own slot.
int win_clear(int window);
// Moves the window's contents up (or down) by lines rows; the rows that fall
// free are blank in the window's slot.
int win_scroll_up(int window, int lines);
int win_scroll_down(int window, int lines);

// The hardware cursor (it stands where the console put it).
int win_cursor_show();
int win_cursor_hide();
