/*
 * Draws prebuilt boxes straight into text-mode video memory and puts back what lay beneath them.
 * Registering fills the next table entry and allocates its save buffers; showing copies the screen
 * into those buffers before the image goes over it, and hiding copies them back. A popup has to be
 * registered and shown before it can be written to, hidden or left up. The popup table, the
 * one-row scratch buffer and the snapshot of the popup left up are global state shared by these
 * calls.
 */
#include "ui/popups.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/video.h"
#include "ui/tone.h"

// Cells are kept in the byte order of video memory (character, then
// attribute), so a row of them moves with one copy either way.
static_assert(std::endian::native == std::endian::little, "cells assume a little-endian host");

PopupWindow popup_table[POPUP_LIMIT];
int16_t popup_count = 0;

namespace {

// Where the writing operations assemble a row segment before copying it.
constexpr int SCRATCH_CELLS = 80;  // one screen row
Cell cell_scratch[SCRATCH_CELLS];

constexpr int16_t MONO_ADAPTER = 1;

// A 1-based inclusive screen rectangle, as put_cells and con_gettext take it.
struct ScreenRect {
    int left, top, right, bottom;
};

// A popup at 9,9 of 62x7 gives columns 10..71 and rows 10..16: on the right and bottom the step to
// 1-based and the inclusive edge cancel out.
ScreenRect body_rect(const PopupWindow& popup) {
    return {popup.x + 1, popup.y + 1, popup.x + popup.width, popup.y + popup.height};
}

// The shadow falls one row below and two columns right of the popup.
ScreenRect bottom_strip(const PopupWindow& popup) {
    // The same popup gives row 17, columns 12..73; the corner where the two shadows meet belongs
    // to this strip.
    const int row = popup.y + popup.height + 1;
    return {popup.x + 3, row, popup.x + popup.width + 2, row};
}

// Starts one row below the popup's top and stops at its last row, so it is 2 x (height - 1) cells
// and does not overlap the bottom strip. A popup one row high gives bottom < top, an empty strip.
ScreenRect right_strip(const PopupWindow& popup) {
    return {popup.x + popup.width + 1, popup.y + 2, popup.x + popup.width + 2, popup.y + popup.height};
}

void read_screen(const ScreenRect& rect, Cell* cells) {
    con_gettext(rect.left, rect.top, rect.right, rect.bottom, cells);
}

void write_screen(const ScreenRect& rect, const Cell* cells) {
    put_cells(rect.left, rect.top, rect.right, rect.bottom, cells);
}

// Turns the inclusive 1-based edges into a 0-based corner and a size; an empty right strip becomes
// 0 rows, which shade_cells ignores.
void shade(const ScreenRect& rect, uint8_t attr) {
    shade_cells(rect.left - 1, rect.top - 1, rect.right - rect.left + 1, rect.bottom - rect.top + 1, attr);
}

// nullptr when memory is short, and for a count no buffer can have.
Cell* allocate_cells(int64_t count) {
    // A count of 0 still yields a non-null pointer, so the empty right strip of a one-row popup is
    // not taken for a failure.
    if (count < 0) return nullptr;
    return new (std::nothrow) Cell[static_cast<size_t>(count)];
}

// The entry of a handle in use, or nullptr.
PopupWindow* popup_entry(int handle) {
    if (handle < 0 || handle >= POPUP_LIMIT || popup_table[handle].image == nullptr) return nullptr;
    return &popup_table[handle];
}

int16_t check_writable(const PopupWindow* popup) {
    if (popup == nullptr) return POPUP_BAD_HANDLE;
    return popup->shown ? POPUP_OK : POPUP_WRONG_STATE;
}

// Rows that fit in cell_scratch together; 1-based rectangle.
void shade_rows(int left, int top, int cols, int rows, uint8_t attr) {
    const int right = left + cols - 1;
    const int bottom = top + rows - 1;
    if (!con_gettext(left, top, right, bottom, cell_scratch)) return;  // off the screen
    // The characters come from the screen read just above, so only the attribute byte changes. The
    // caller keeps cols * rows within SCRATCH_CELLS.
    for (int i = 0; i < cols * rows; ++i) cell_scratch[i] = make_cell(cell_char(cell_scratch[i]), attr);
    put_cells(left, top, right, bottom, cell_scratch);
}

// The popup left up, and what its cells showed when it was left.
int left_up = -1;
std::vector<Cell> left_body, left_bottom, left_right;

std::vector<Cell> cells_of(const ScreenRect& rect) {
    std::vector<Cell> cells(static_cast<size_t>((rect.right - rect.left + 1) * (rect.bottom - rect.top + 1)));
    read_screen(rect, cells.data());
    return cells;
}

// The saved cells back wherever the screen still shows what was left up.
void put_back_untouched(const ScreenRect& rect, const std::vector<Cell>& left, const Cell* saved) {
    std::vector<Cell> now = cells_of(rect);
    for (size_t i = 0; i < now.size(); ++i) {
        // Character and attribute must both match. A cell left as 'A' in 0x1F and now 'B' keeps
        // the 'B'; one redrawn with the same value counts as untouched.
        if (now[i] == left[i]) now[i] = saved[i];
    }
    write_screen(rect, now.data());
}

}  // namespace

void put_cells(int left, int top, int right, int bottom, const Cell* cells) {
    // A negative row_cells would turn into a huge size in memcpy; bottom < top needs no test, as
    // the loop then does not run.
    if (right < left) return;
    const uint16_t segment = adapter_type == MONO_ADAPTER ? MONO_TEXT_SEGMENT : COLOR_TEXT_SEGMENT;
    // Column 10, row 10 lies at 9 * 160 + 9 * 2 = byte 1458 of the segment.
    uint8_t* target = video_memory(segment) + (top - 1) * SCREEN_ROW_BYTES + (left - 1) * 2;
    const int row_cells = right - left + 1;
    for (int row = top; row <= bottom; ++row) {
        std::memcpy(target, cells, static_cast<size_t>(row_cells) * sizeof(Cell));
        target += SCREEN_ROW_BYTES;
        cells += row_cells;
    }
    video_memory_written();
}

int16_t popup_register(int x, int y, int width, int height, int has_shadow, int shadow_attr, const Cell* image) {
    if (popup_count >= POPUP_LIMIT) return POPUP_TABLE_FULL;
    const bool shadow = (has_shadow & 1) != 0;
    Cell* saved_cells = allocate_cells(int64_t{width} * height);
    Cell* saved_bottom = shadow ? allocate_cells(width) : nullptr;
    Cell* saved_right = shadow ? allocate_cells(2 * (int64_t{height} - 1)) : nullptr;
    if (saved_cells == nullptr || (shadow && (saved_bottom == nullptr || saved_right == nullptr))) {
        // delete[] accepts nullptr, so whichever allocations succeeded are released without
        // further tests. The table has not been touched yet.
        delete[] saved_cells;
        delete[] saved_bottom;
        delete[] saved_right;
        return POPUP_NO_MEMORY;
    }
    PopupWindow& entry = popup_table[popup_count];
    entry.x = static_cast<int16_t>(x);
    entry.y = static_cast<int16_t>(y);
    entry.width = static_cast<int16_t>(width);
    entry.height = static_cast<int16_t>(height);
    entry.image = image;
    entry.saved_cells = saved_cells;
    entry.saved_bottom = saved_bottom;
    entry.saved_right = saved_right;
    entry.has_shadow = shadow ? 1 : 0;
    entry.shown = 0;
    entry.shadow_attr = static_cast<uint8_t>(shadow_attr & 0xFF);
    return popup_count++;
}

int16_t popup_show(int handle) {
    // Comes before the save below, or the box left up would be saved as background. It also clears
    // that popup's shown flag, so the same handle can be shown again, and it happens even if the
    // new handle proves bad.
    popup_take_down_left();
    PopupWindow* popup = popup_entry(handle);
    if (popup == nullptr) return POPUP_BAD_HANDLE;
    if (popup->shown) return POPUP_WRONG_STATE;
    popup->shown = 1;
    // Saving must precede drawing, or hiding would put the popup's own image back.
    read_screen(body_rect(*popup), popup->saved_cells);
    write_screen(body_rect(*popup), popup->image);
    if (popup->has_shadow) {
        read_screen(bottom_strip(*popup), popup->saved_bottom);
        read_screen(right_strip(*popup), popup->saved_right);
        shade(bottom_strip(*popup), popup->shadow_attr);
        shade(right_strip(*popup), popup->shadow_attr);
    }
    return POPUP_OK;
}

int16_t popup_hide(int handle) {
    PopupWindow* popup = popup_entry(handle);
    if (popup == nullptr) return POPUP_BAD_HANDLE;
    if (!popup->shown) return POPUP_WRONG_STATE;
    popup->shown = 0;
    write_screen(body_rect(*popup), popup->saved_cells);
    if (popup->has_shadow) {
        write_screen(bottom_strip(*popup), popup->saved_bottom);
        write_screen(right_strip(*popup), popup->saved_right);
    }
    return POPUP_OK;
}

int16_t popup_leave_up(int handle) {
    PopupWindow* popup = popup_entry(handle);
    if (popup == nullptr) return POPUP_BAD_HANDLE;
    if (!popup->shown) return POPUP_WRONG_STATE;
    // There is one set of snapshots, so a popup left up earlier is taken down before they are
    // replaced.
    popup_take_down_left();
    left_up = handle;
    left_body = cells_of(body_rect(*popup));
    if (popup->has_shadow) {
        left_bottom = cells_of(bottom_strip(*popup));
        left_right = cells_of(right_strip(*popup));
    }
    return POPUP_OK;
}

void popup_take_down_left() {
    if (left_up < 0) return;
    PopupWindow& popup = popup_table[left_up];
    left_up = -1;
    popup.shown = 0;
    put_back_untouched(body_rect(popup), left_body, popup.saved_cells);
    if (popup.has_shadow) {
        put_back_untouched(bottom_strip(popup), left_bottom, popup.saved_bottom);
        put_back_untouched(right_strip(popup), left_right, popup.saved_right);
    }
}

int16_t popup_write_text(int handle, int col, int row, uint8_t attr, const char* text) {
    const PopupWindow* popup = popup_entry(handle);
    if (const int16_t state = check_writable(popup); state != POPUP_OK) return state;
    if (text == nullptr || *text == '\0') return POPUP_EMPTY_TEXT;
    // One screen row at most: anything longer could not lie on the screen.
    const std::string_view chars = std::string_view(text).substr(0, SCRATCH_CELLS);
    for (size_t i = 0; i < chars.size(); ++i) cell_scratch[i] = make_cell(static_cast<uint8_t>(chars[i]), attr);
    // Text at column 2, row 1 of a popup at 20,6 starts at 1-based column 23, row 8.
    const int left = popup->x + col + 1;
    const int top = popup->y + row + 1;
    put_cells(left, top, left + static_cast<int>(chars.size()) - 1, top, cell_scratch);
    return POPUP_OK;
}

int16_t popup_put_cell(int handle, int col, int row, uint8_t attr, uint8_t ch) {
    const PopupWindow* popup = popup_entry(handle);
    if (const int16_t state = check_writable(popup); state != POPUP_OK) return state;
    const Cell cell = make_cell(ch, attr);
    const int left = popup->x + col + 1;
    const int top = popup->y + row + 1;
    put_cells(left, top, left, top, &cell);
    return POPUP_OK;
}

void shade_cells(int left, int top, int cols, int rows, uint8_t attr) {
    // More than SCRATCH_CELLS columns would make rows_per_pass 0 and the loop endless; cols of 0
    // would divide by zero.
    if (cols <= 0 || rows <= 0 || cols > SCRATCH_CELLS) return;
    // A shadow strip fits in one pass; a larger rectangle goes in bands of rows.
    const int rows_per_pass = SCRATCH_CELLS / cols;
    // A 30 x 4 rectangle takes two passes of 2 rows; std::min shortens the last band when the rows
    // do not divide evenly.
    for (int first = 0; first < rows; first += rows_per_pass) {
        shade_rows(left + 1, top + first + 1, cols, std::min(rows_per_pass, rows - first), attr);
    }
}
