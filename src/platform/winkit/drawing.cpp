// Writing into a window's virtual screen; the cells that are visible are
// drawn on screen at once.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/runtime/format.h"
#include "platform/winkit/compose.h"
#include "platform/winkit/kit_state.h"

namespace {

// The checks every text call shares; on success *slot holds the palette slot.
int prepare_text(int window, int row, int col, int slot_argument, const char* text, plat::Window** w, int* slot) {
    // The window has to be found first, because the slot and the bounds below are read from it.
    if (int err = plat::check_window(window, w)) return err;
    *slot = plat::resolve_slot(*w, slot_argument);
    // A resolved slot of 0 marks an invalid argument. Refusing a col equal to cols leaves
    // clipped_end at least one cell of room.
    if (!*slot || !text || row < 0 || row >= (*w)->rows || col < 0 || col >= (*w)->cols) return WIN_ERR_ARGUMENT;
    return 0;
}

// The columns a text written from col takes: it stops at the last column.
int clipped_end(const plat::Window& w, int col, std::string_view text) {
    // prepare_text has kept col below cols, so the difference is positive and the cast cannot
    // wrap. With 10 columns, col 6 and eight characters, room is 4 and the end is 10.
    const size_t room = static_cast<size_t>(w.cols - col);
    return col + static_cast<int>(std::min(room, text.size()));
}

void write_text(int handle, plat::Window& w, int row, int col, int slot, std::string_view text) {
    const int end = clipped_end(w, col, text);
    for (int c = col; c < end; ++c) {
        // Stored even where the window is hidden or covered, so the text is there when the cell is
        // next painted.
        w.cell(row, c) = {static_cast<uint8_t>(text[static_cast<size_t>(c - col)]), static_cast<uint8_t>(slot)};
        plat::paint_window_cell(handle, row, c);
    }
}

// A blank takes the window's own slot, not the default slot.
plat::KitCell blank_cell(const plat::Window& w) { return {plat::kit().fill_char, w.slot}; }

}  // namespace

int win_puts_at(int window, int row, int col, int slot, const char* text) {
    // Destroyed last, after all painting, and on the error returns too.
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    int resolved = 0;
    if (int err = prepare_text(window, row, col, slot, text, &w, &resolved)) return err;
    write_text(window, *w, row, col, resolved, text);
    return 0;
}

int win_printf_at(int window, int row, int col, int slot, const char* format, ...) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    int resolved = 0;
    // The format stands in as the text, so a null one is refused before it is expanded.
    if (int err = prepare_text(window, row, col, slot, format, &w, &resolved)) return err;
    va_list args;
    va_start(args, format);
    // Expanded in full first; write_text then cuts it at the last column.
    const std::string text = plat::format_va(format, args);
    va_end(args);
    write_text(window, *w, row, col, resolved, text);
    return 0;
}

int win_putc_at(int window, int row, int col, int slot, int character) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    int resolved = 0;
    if (int err = prepare_text(window, row, col, slot, "", &w, &resolved)) return err;
    const char byte = static_cast<char>(character & 0xFF);
    // The explicit length lets a zero byte fill a cell instead of ending the text.
    write_text(window, *w, row, col, resolved, std::string_view(&byte, 1));
    return 0;
}

int win_recolor_at(int window, int row, int col, int slot, const char* text) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    int resolved = 0;
    if (int err = prepare_text(window, row, col, slot, text, &w, &resolved)) return err;
    // Only the length of text counts here; its characters are not used.
    const int end = clipped_end(*w, col, text);
    for (int c = col; c < end; ++c) {
        w->cell(row, c).slot = static_cast<uint8_t>(resolved);
        plat::paint_window_cell(window, row, c);
    }
    return 0;
}

int win_clear(int window) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    // Clears the whole virtual screen, including rows and columns outside the view.
    std::fill(w->cells.begin(), w->cells.end(), blank_cell(*w));
    if (w->shown) plat::paint_view(window);
    return 0;
}

int win_scroll_up(int window, int lines) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    if (lines < 0) return WIN_ERR_ARGUMENT;
    // Capping lines at the row count keeps moved within the cells: in a 4 x 3 window, 9 lines
    // become 4 and all 12 cells are blanked.
    const auto moved = static_cast<std::ptrdiff_t>(std::min(lines, w->rows)) * w->cols;
    std::move(w->cells.begin() + moved, w->cells.end(), w->cells.begin());
    std::fill(w->cells.end() - moved, w->cells.end(), blank_cell(*w));
    // Scrolling by 0 lines is valid and needs no repaint.
    if (w->shown && moved) plat::paint_view(window);
    return 0;
}

int win_scroll_down(int window, int lines) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    if (lines < 0) return WIN_ERR_ARGUMENT;
    const auto moved = static_cast<std::ptrdiff_t>(std::min(lines, w->rows)) * w->cols;
    // Copies from the end because the rows move towards it; a forward copy would overwrite rows
    // not yet moved.
    std::move_backward(w->cells.begin(), w->cells.end() - moved, w->cells.end());
    std::fill(w->cells.begin(), w->cells.begin() + moved, blank_cell(*w));
    if (w->shown && moved) plat::paint_view(window);
    return 0;
}
