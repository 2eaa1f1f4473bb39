// The program's own overlay boxes: prebuilt images copied straight into
// video memory, with the cells beneath them (and beneath their shadows)
// saved and put back on hiding.  Overlapping popups must be hidden in the
// reverse order of showing.  The window layer knows nothing of them.
//
// Screen positions are 0-based (columns 0..79, rows 0..24) except for
// put_cells, which takes the console library's 1-based inclusive rectangles.
#pragma once

#include <cstdint>

// Character (code page 437) in the low byte, attribute in the high byte:
// the layout of a text-mode video memory word.
using Cell = uint16_t;

constexpr Cell make_cell(uint8_t character, uint8_t attribute) { return static_cast<Cell>(attribute << 8 | character); }
constexpr uint8_t cell_char(Cell cell) { return static_cast<uint8_t>(cell & 0xFF); }
constexpr uint8_t cell_attr(Cell cell) { return static_cast<uint8_t>(cell >> 8); }

constexpr int POPUP_LIMIT = 15;

// Results of the popup operations.
constexpr int16_t POPUP_OK = 0;
constexpr int16_t POPUP_WRONG_STATE = -1;  // already shown, or not shown
constexpr int16_t POPUP_BAD_HANDLE = -2;   // outside 0..14, or a free entry
constexpr int16_t POPUP_EMPTY_TEXT = -3;
// Results of popup_register besides a handle.
constexpr int16_t POPUP_TABLE_FULL = -1;
constexpr int16_t POPUP_NO_MEMORY = -2;

struct PopupWindow {
    int16_t x, y, width, height;  // 0-based top-left corner, size in cells
    const Cell* image;            // width x height cells; nullptr: the entry is free
    Cell* saved_cells;            // width x height cells from beneath the popup
    Cell* saved_bottom;           // width cells from beneath the bottom shadow strip
    Cell* saved_right;            // 2 x (height - 1) cells from beneath the right strip
    unsigned has_shadow : 1;
    unsigned shown : 1;
    uint8_t shadow_attr;
};

extern PopupWindow popup_table[POPUP_LIMIT];
extern int16_t popup_count;  // entries in use, filled from entry 0 up

// Copies (right - left + 1) x (bottom - top + 1) cells, row by row, into the
// video memory of the adapter in use; 1-based inclusive rectangle, nothing
// clipped, so the rectangle must lie on the screen.
void put_cells(int left, int top, int right, int bottom, const Cell* cells);

// Handle 0..14; -1 when the table is full, -2 when a save buffer cannot be
// allocated (the entry stays free).  Only bit 0 of has_shadow and the low
// byte of shadow_attr count.  The image must outlive the popup.
int16_t popup_register(int x, int y, int width, int height, int has_shadow, int shadow_attr, const Cell* image);
// 0; -2 for a bad handle or a free entry; -1 when already shown / not shown.
int16_t popup_show(int handle);
int16_t popup_hide(int handle);
// Leaves a shown popup on the screen without waiting for it to be hidden:
// it is taken down the next time a popup is shown or popup_take_down_left
// is called, and then only where nothing has been drawn over it since, so
// what was drawn meanwhile stays.  One popup at a time is left up.
int16_t popup_leave_up(int handle);
void popup_take_down_left();
// Writes on row `row` of a shown popup from column `col` (both inside the
// popup, 0-based), one cell per character, not clipped to the popup.
// 0, -2, -1 when hidden, -3 for an empty text.
int16_t popup_write_text(int handle, int col, int row, uint8_t attr, const char* text);
int16_t popup_put_cell(int handle, int col, int row, uint8_t attr, uint8_t ch);

// Gives attr to every cell of the rectangle (0-based top-left corner),
// keeping the characters.
void shade_cells(int left, int top, int cols, int rows, uint8_t attr);

// The error tone, the text (at most 60 characters) centred in the message
// popup, one key, and the screen as it was.  While scripted keys remain
// (an unattended run) the box takes none of them: it is left up and passed
// over, and its text kept for the end of the run.
void message_box(const char* text);
// The texts of the boxes passed over, in order (the first 16).
int passed_message_count();
const char* passed_message(int index);
void forget_passed_messages();
