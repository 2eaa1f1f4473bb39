// The console's public calls: each goes to video memory or to the plain
// terminal (see console_on_screen).
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console/console_state.h"
#include "platform/runtime/format.h"
#include "platform/runtime/runtime.h"
#include "platform/video.h"
#include "platform/video/video_state.h"

namespace {

int window_width() { return plat::console().right - plat::console().left + 1; }
int window_height() { return plat::console().bottom - plat::console().top + 1; }

// Headless, outside the kit: what the plain terminal would show.
bool recording() { return plat::console_on_screen() && !plat::runtime().screen_active; }

// Headless, the screen in memory shows the output while the plain terminal's
// share is recorded as well.
int write_bytes(std::string_view bytes) {
    if (plat::console_on_screen()) {
        plat::screen_write(bytes);
        if (recording()) plat::plain_record(bytes);
        video_memory_written();
    } else {
        plat::plain_write(bytes);
    }
    return static_cast<int>(bytes.size());
}

}  // namespace

// Like conio, a window that does not fit the screen is ignored; a new one
// homes the cursor.
void con_window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > SCREEN_COLS || bottom > SCREEN_ROWS || left > right || top > bottom) return;
    plat::ConsoleState& con = plat::console();
    con.left = left;
    con.top = top;
    con.right = right;
    con.bottom = bottom;
    con_gotoxy(1, 1);
}

void con_textattr(int attribute) {
    plat::console().attribute = static_cast<uint8_t>(attribute);
    if (!plat::console_on_screen()) plat::plain_attr();
}

int con_gettextattr() { return plat::console().attribute; }

// A position outside the window is ignored, as conio does.
void con_gotoxy(int x, int y) {
    if (x < 1 || y < 1 || x > window_width() || y > window_height()) return;
    const plat::ConsoleState& con = plat::console();
    if (!plat::console_on_screen()) {
        plat::plain_move(con.left + x - 1, con.top + y - 1);
        return;
    }
    const int row = con.top + y - 2;
    if (recording()) plat::plain_record_rows_down(row - plat::cursor().row);
    plat::cursor().row = row;
    plat::cursor().col = con.left + x - 2;
}

int con_wherex() {
    const plat::ConsoleState& con = plat::console();
    const int col = plat::console_on_screen() ? plat::cursor().col + 1 : con.plain_col;
    return col - con.left + 1;
}

int con_wherey() {
    const plat::ConsoleState& con = plat::console();
    const int row = plat::console_on_screen() ? plat::cursor().row + 1 : con.plain_row;
    return row - con.top + 1;
}

int con_cprintf(const char* format, ...) {
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = plat::format_va(format, args);
    va_end(args);
    return write_bytes(text);
}

int con_cputs(const char* text) { return text ? write_bytes(text) : 0; }

int con_putch(int character) {
    const char byte = static_cast<char>(character & 0xFF);
    write_bytes(std::string_view(&byte, 1));
    return character & 0xFF;
}

void con_clrscr() {
    if (plat::console_on_screen()) {
        if (recording()) plat::plain_record_cleared();
        plat::screen_clear();
        video_memory_written();
    } else {
        plat::plain_clear();
    }
}

void con_set_direct_video(int) {}
