/*
 * Runs the popup in which the user picks drives. drive_dialog first packs the available drives
 * into listed_drives, then loops over keys, moving a four-row window (top) and a bar within it
 * (bar), and redraws after each key that changed something. The drive under the bar is
 * listed_drives[top + bar], and a toggle acts on the drive state at once, so Esc does not undo it.
 */
#include "dialogs/drive_dialog.h"

#include <cstdio>
#include <cstring>

#include "core/drive_state.h"
#include "ui/keyboard.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"

namespace {

int16_t listed_drives[26];  // drive numbers from entry 0; -1 where unused

constexpr int visible_rows = 4;
constexpr int first_list_row = 5;

int list_available_drives() {
    int count = 0;
    for (int16_t& entry : listed_drives) entry = -1;
    // Index 0 is A:, so the list starts at C:.
    for (int drive = 2; drive < DRIVE_COUNT; ++drive) {
        if (DriveTable[drive].flags & DRIVE_AVAILABLE) listed_drives[count++] = static_cast<int16_t>(drive);
    }
    return count;
}

// The bar stays visible on a row without a drive.
uint8_t row_attribute(bool bar) {
    bool mono = adapter_type == 1;
    if (bar) return mono ? 0xF0 : 0x5F;
    return mono ? 0x0F : 0x1F;
}

// The size in millions of bytes with one decimal, or where six characters
// no longer hold that, in thousands of millions (G) or millions of
// millions (T) and so on: the row keeps its 27 cells.
void format_drive_size(char* out, size_t room, int64_t bytes) {
    constexpr int size_cells = 6;
    double amount = static_cast<double>(bytes) / 1000000.0;
    const char* unit = "MGTPE";
    std::snprintf(out, room, "%6.1f%c", amount, *unit);
    // The width in the format is only a minimum, so the printed length shows when a number has
    // outgrown it. 9999950000 bytes print as "10000.0M", eight characters, and become "  10.0G".
    while (std::strlen(out) > size_cells + 1 && unit[1] != '\0') {
        amount /= 1000.0;
        ++unit;
        std::snprintf(out, room, "%6.1f%c", amount, *unit);
    }
}

}  // namespace

void drive_dialog_draw(int top, int bar, int col, int first_row) {
    for (int row = 0; row < visible_rows; ++row) {
        int entry = top + row;
        // As wide as a drive's row, so a row without a drive wipes what was drawn there before.
        char text[64] = "                           ";  // 27 blanks
        if (entry < DRIVE_COUNT && listed_drives[entry] != -1) {
            int drive = listed_drives[entry];
            char size[40];
            format_drive_size(size, sizeof size, DriveTable[drive].total_bytes);
            std::snprintf(text, sizeof text, "  %3s       %c:   %s   ",
                          (DriveTable[drive].flags & DRIVE_SELECTED) ? "Yes" : "No ", 'A' + drive, size);
        }
        popup_write_text(drive_popup, col, first_row + row, row_attribute(row == bar), text);
    }
}

int drive_dialog() {
    int count = list_available_drives();
    popup_show(drive_popup);
    int top = 0, bar = 0, changed = 0;
    drive_dialog_draw(top, bar, 1, first_list_row);
    for (;;) {
        uint16_t key = read_view_key();
        if (key == VIEW_KEY_ENTER) {
            changed = 1;
            break;
        }
        if (key == VIEW_KEY_ESC) break;
        if (key == ' ') {
            // The bar can stand below the last drive, where there is nothing to toggle.
            if (top + bar < count) {
                toggle_drive_selection(listed_drives[top + bar]);
                changed = 1;
            } else {
                error_beep();
            }
        } else if (key == VIEW_KEY_DOWN) {
            // The bar moves down to the last row first, blank or not; then the list scrolls until
            // its last drive is on the top row. At the end, continue skips a needless redraw.
            if (bar < visible_rows - 1) ++bar;
            else if (top + 1 < count) ++top;
            else continue;
        } else if (key == VIEW_KEY_UP) {
            if (bar > 0) --bar;
            else if (top > 0) --top;
            else continue;
        } else {
            error_beep();
            continue;
        }
        drive_dialog_draw(top, bar, 1, first_list_row);
    }
    popup_hide(drive_popup);
    return changed;
}
