#include "app/key_loop.h"

#include "actions/delete.h"
#include "actions/mark_compare.h"
#include "actions/tags.h"
#include "app/driver.h"
#include "dialogs/drive_dialog.h"
#include "dialogs/scan_mask.h"
#include "output/output_dialog.h"
#include "platform/bios.h"
#include "platform/winkit.h"
#include "scan/drives.h"
#include "scan/file_table.h"
#include "ui/help_screen.h"
#include "ui/keyboard.h"
#include "ui/list_window.h"
#include "ui/main_screen.h"
#include "ui/popups.h"
#include "ui/tone.h"
#include "viewer/viewer.h"

namespace {

constexpr uint16_t first_drive_key = 3;   // Ctrl-C
constexpr uint16_t last_drive_key = 26;   // Ctrl-Z

}  // namespace

// The list from its top, nothing marked; the bar is drawn in the first pass
// except on the very first entry, when there is no list yet.
void key_loop_enter() {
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

namespace {

// Keys typed while the program was busy are not commands; scripted keys stay.
void discard_typed_keys() {
    while (key_waiting()) bios_read_key();
}

// Enter, Tab and Backspace are Ctrl-M, Ctrl-I and Ctrl-H: drives M, I and H.
// A drive that cannot be logged leaves the one shown before current, so
// the panel's letter stays with its figures.
void show_drive(uint16_t key) {
    const uint8_t remembered = current_drive;
    current_drive = static_cast<uint8_t>(key - 1);
    if (!log_to_drive()) current_drive = remembered;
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

// F2: a changed selection (or Enter) throws the scan away.
void change_drives() {
    if (!drive_dialog()) return;
    hscroll = 0;
    start_drive_iteration();
    win_clear(list_window);
    table_reset();
    show_scan_stats();
}

// F3: an accepted mask, even the same one, throws the scan away.
void change_mask() {
    if (mask_dialog()) {
        win_printf_at(scan_style_window, 0, 8, 2, "%-12s", mask_text);
        hscroll = 0;
        win_clear(list_window);
        table_reset();
    }
    show_scan_stats();
}

void refuse_empty_list_command() { message_box("No duplicate files in list.  Function cancelled."); }

void compare_with_mark() {
    if (dup_count != 0) compare_marked();
    else refuse_empty_list_command();
}

// F8: the tagged files when there are any and the user says so, else the
// file under the bar.
void delete_files() {
    if (tagged_count > 0 && delete_tagged()) {
        top_index = 1;  // makes Home repaint the whole window from the first entry
        list_home();
        redraw_bar = 1;
        hscroll = 0;
        show_scan_stats();
    } else if (dup_count != 0) {
        hscroll = 0;
        delete_at_cursor();
        // The bar is drawn again whatever the outcome: dropping the mark may
        // have repainted the cursor row at rest.
        redraw_bar = 1;
        show_scan_stats();
    } else {
        refuse_empty_list_command();
    }
}

void toggle_tag() {
    int16_t changed = tag_toggle();
    rewrite_row = changed;
    redraw_bar = changed;
}

// The path of the cursor row scrolls; the row is written again.
void scroll_path(int16_t step) {
    int16_t moved = static_cast<int16_t>(hscroll + step);
    if (moved < 0 || moved > HSCROLL_LIMIT) return;
    hscroll = moved;
    rewrite_row = 1;
    redraw_bar = 1;
}

}  // namespace

bool key_loop_serve(uint16_t key) {
    if (key >= first_drive_key && key <= last_drive_key) {
        show_drive(key);
        return false;
    }
    switch (key) {
    case KEY_ESC:
        rescan_needed = 0;
        keep_running = 0;
        return true;
    case KEY_F1: show_help(); break;
    case KEY_F2: change_drives(); break;
    case KEY_F3: change_mask(); break;
    case KEY_F4: toggle_mode(); break;
    case KEY_F5: return start_processing();
    case KEY_F6: redraw_bar = mark_toggle(); break;
    case KEY_F7: compare_with_mark(); break;
    case KEY_F8: delete_files(); break;
    case KEY_F9: list_output_dialog(); break;
    case KEY_F10: view_selected_file(); break;
    case 'T':
    case 't': toggle_tag(); break;
    case 'U':
    case 'u':
        hscroll = 0;
        redraw_bar = untag_all();
        break;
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

void key_loop() {
    key_loop_enter();
    for (;;) {
        draw_cursor_bar();
        discard_typed_keys();
        uint16_t key = read_key();
        show_status("");
        if (key_loop_serve(key)) return;
    }
}
