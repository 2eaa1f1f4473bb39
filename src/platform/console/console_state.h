// The console's state: its text window, attribute, the cursor it keeps for
// the plain terminal, and what it printed there when headless.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct ConsoleState {
    int left = 1;  // the text window, 1-based inclusive screen cells
    int top = 1;
    int right = 80;
    int bottom = 25;
    uint8_t attribute = 0x07;
    // Where the plain terminal's cursor stands, 1-based on the screen.  The
    // row is only a guess until the first clear, but gotoxy on the same row
    // moves horizontally, so a program that keeps to its row stays right.
    int plain_col = 1;
    int plain_row = 1;
    std::string captured;  // plain-mode output in headless runs
};

ConsoleState& console();

// True while output goes into video memory: the kit runs, or there is no
// terminal at all.
bool console_on_screen();

// Video memory: output at the BIOS cursor inside the text window.
void screen_write(std::string_view bytes);
void screen_clear();
// The plain terminal (before the kit starts and after it stops).
void plain_write(std::string_view bytes);
void plain_clear();
void plain_move(int col, int row);  // 1-based screen cell
void plain_attr();                  // the terminal takes the console's attribute now
// Without a terminal: the plain console's bytes are recorded for
// headless_console_text() and go to standard error as they are.  Moves
// and clears have no place in a record: a move down starts as many lines,
// a cleared screen a line of its own, so what was shown on separate rows
// reads on separate lines.
void plain_record(std::string_view bytes);
void plain_record_rows_down(int rows);
void plain_record_cleared();

// Window = whole screen, attribute 0x07, captured text cleared.
void console_reset();

}  // namespace plat
