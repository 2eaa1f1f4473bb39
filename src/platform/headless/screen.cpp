// What tests read back from the headless screen and console.
#include "platform/console/console_state.h"
#include "platform/headless.h"
#include "platform/video.h"
#include "platform/video/video_state.h"

namespace {

// Guards the pointer arithmetic in cell_at, which checks nothing itself.
bool cell_exists(int row, int col) { return row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLS; }

// A cell is two bytes, character then attribute: column 2 starts 4 bytes into its row.
const uint8_t* cell_at(int row, int col) { return plat::active_screen() + row * SCREEN_ROW_BYTES + col * 2; }

}  // namespace

// A position off the screen reads as 0 instead of touching memory outside it.
uint8_t headless_screen_char(int row, int col) { return cell_exists(row, col) ? cell_at(row, col)[0] : 0; }

uint8_t headless_screen_attr(int row, int col) { return cell_exists(row, col) ? cell_at(row, col)[1] : 0; }

std::string headless_screen_row(int row) {
    // Column 0 always exists, so this tests the row alone. A bad row gives an empty string, a
    // blank one a full row of spaces.
    if (!cell_exists(row, 0)) return {};
    std::string text(SCREEN_COLS, ' ');
    for (int col = 0; col < SCREEN_COLS; ++col)
        text[static_cast<size_t>(col)] = static_cast<char>(cell_at(row, col)[0]);
    return text;
}

int headless_cursor_row() { return plat::cursor().row; }

int headless_cursor_col() { return plat::cursor().col; }

bool headless_cursor_visible() { return plat::cursor_visible(); }

std::string headless_console_text() { return plat::console().captured; }
