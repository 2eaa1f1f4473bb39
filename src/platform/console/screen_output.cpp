// Console output into video memory, as conio does it: wrap at the window's
// right edge, scroll the window at its bottom.
#include <algorithm>
#include <cstring>

#include "platform/console/console_state.h"
#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"
#include "platform/video.h"
#include "platform/video/video_state.h"

namespace plat {

namespace {

uint8_t* cell_at(int row, int col) { return active_screen() + row * SCREEN_ROW_BYTES + col * 2; }

// Row and column are 0-based screen cells; the window's are 1-based.
void blank_row(int row, const ConsoleState& con) {
    for (int col = con.left - 1; col < con.right; ++col) {
        uint8_t* cell = cell_at(row, col);
        cell[0] = ' ';
        cell[1] = con.attribute;
    }
}

void scroll_window_up(const ConsoleState& con) {
    const size_t bytes = static_cast<size_t>(con.right - con.left + 1) * 2;
    for (int row = con.top - 1; row < con.bottom - 1; ++row) {
        std::memmove(cell_at(row, con.left - 1), cell_at(row + 1, con.left - 1), bytes);
    }
    blank_row(con.bottom - 1, con);
}

// The row below; at the window's bottom the window scrolls instead.
int next_row(int row, const ConsoleState& con) {
    if (row < con.bottom - 1) return row + 1;
    scroll_window_up(con);
    return row;
}

void ring_bell() {
    if (!runtime().headless) terminal_bell();
}

}  // namespace

void screen_write(std::string_view bytes) {
    const ConsoleState& con = console();
    CursorState& cursor = plat::cursor();
    // A cursor that something else moved out of the window starts inside it.
    int row = std::clamp(cursor.row, con.top - 1, con.bottom - 1);
    int col = std::clamp(cursor.col, con.left - 1, con.right - 1);
    for (char byte : bytes) {
        switch (byte) {
        case '\n': row = next_row(row, con); break;
        case '\r': col = con.left - 1; break;
        case '\a': ring_bell(); break;
        case '\b': col = std::max(col - 1, con.left - 1); break;
        default: {
            uint8_t* cell = cell_at(row, col);
            cell[0] = static_cast<uint8_t>(byte);
            cell[1] = con.attribute;
            if (++col > con.right - 1) {
                col = con.left - 1;
                row = next_row(row, con);
            }
        }
        }
    }
    cursor.row = row;
    cursor.col = col;
}

void screen_clear() {
    const ConsoleState& con = console();
    for (int row = con.top - 1; row < con.bottom; ++row) blank_row(row, con);
    cursor().row = con.top - 1;
    cursor().col = con.left - 1;
}

}  // namespace plat
