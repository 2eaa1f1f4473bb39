#include "app/key_loop.h"

#include "app/driver.h"
#include "app/keyboard.h"
#include "app/tone.h"
#include "platform/bios.h"
#include "platform/winkit.h"
#include "scan/drives.h"
#include "scan/file_table.h"
#include "ui/list_window.h"
#include "ui/main_screen.h"
#include "ui/popups.h"

int16_t first_key_loop = 1;

namespace {

constexpr uint16_t first_drive_key = 3;   // Ctrl-C
constexpr uint16_t last_drive_key = 26;   // Ctrl-Z

// The list from its top, nothing marked; the bar is drawn in the first pass
// except on the very first entry, when there is no list yet.
void enter_loop() {
    marked_index = -1;
    rewrite_row = 0;
    win_hide(progress_window);
    win_clear(list_window);
    win_printf_at(scan_stats_window, 2, 13, 2, "%-6d", dup_count);
    show_status("");
    redraw_bar = first_key_loop ? 0 : 1;
    if (first_key_loop) show_status("Select mode and drives to begin");
    first_key_loop = 0;
    show_dup_bytes();
    for (int32_t i = 0; i < LIST_ROWS && i < dup_count; ++i) win_puts_at(list_window, i, 0, 1, format_list_row(i));
    top_index = 0;
    cursor_row = 0;
}

// Keys typed while the program was busy are not commands; scripted keys stay.
void discard_typed_keys() {
    while (key_waiting()) bios_read_key();
}

// Enter, Tab and Backspace are Ctrl-M, Ctrl-I and Ctrl-H: drives M, I and H.
void show_drive(uint16_t key) {
    current_drive = static_cast<uint8_t>(key - 1);
    log_to_drive();
}

void toggle_mode() {
    ScanMode ^= 1;
    win_puts_at(scan_style_window, 1, 8, 2, ScanMode == MODE_ALIAS ? "ALIAS" : "NAME ");
}

// F5: back to the driver only when at least one drive can be scanned.
bool start_processing() {
    hscroll = 0;
    start_drive_iteration();
    if (next_selected_drive() == 0) {
        message_box("A disk drive must be selected to begin processing");
        return false;
    }
    start_drive_iteration();
    return true;
}

// The path of the cursor row scrolls; the row is written again.
void scroll_path(int16_t step) {
    int16_t moved = static_cast<int16_t>(hscroll + step);
    if (moved < 0 || moved > HSCROLL_LIMIT) return;
    hscroll = moved;
    rewrite_row = 1;
    redraw_bar = 1;
}

// Serves one key; true when the loop returns to the driver.
bool serve_key(uint16_t key) {
    if (key >= first_drive_key && key <= last_drive_key) {
        show_drive(key);
        return false;
    }
    switch (key) {
    case KEY_ESC:
        rescan_needed = 0;
        keep_running = 0;
        return true;
    case KEY_F4: toggle_mode(); break;
    case KEY_F5: return start_processing();
    case KEY_HOME:
        hscroll = 0;
        redraw_bar = list_home();
        break;
    case KEY_END:
        hscroll = 0;
        redraw_bar = list_end();
        break;
    case KEY_UP:
    case KEY_DOWN: redraw_bar = list_line_move(key); break;
    case KEY_PGUP:
    case KEY_PGDN: redraw_bar = list_page_move(key); break;
    case KEY_LEFT: scroll_path(-1); break;
    case KEY_RIGHT: scroll_path(+1); break;
    default: tone(2000); break;
    }
    return false;
}

}  // namespace

void key_loop() {
    enter_loop();
    for (;;) {
        draw_cursor_bar();
        discard_typed_keys();
        uint16_t key = read_key();
        show_status("");
        if (serve_key(key)) return;
    }
}
