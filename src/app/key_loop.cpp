#include "app/key_loop.h"

#include <new>

#include "actions/delete.h"
#include "actions/keep_tags.h"
#include "actions/mark_compare.h"
#include "actions/tags.h"
#include "app/driver.h"
#include "core/driver_state_writes.h"
#include "core/key_loop_state_writes.h"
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
#include "ui/palette.h"
#include "ui/panel_fields.h"
#include "ui/popups.h"
#include "ui/tone.h"
#include "viewer/viewer.h"

namespace {

constexpr uint16_t first_drive_key = 3;  // Ctrl-C
constexpr uint16_t last_drive_key = 26;  // Ctrl-Z

}  // namespace

// The list from its top, nothing marked; the bar is drawn in the first pass
// except on the very first entry, when there is no list yet.
void key_loop_enter() {
    forget_mark();
    win_hide(progress_window);
    win_clear(list_window);
    show_dup_count(dup_count);
    show_status("");
    const int16_t draw_bar = first_key_loop ? 0 : 1;
    if (first_key_loop) show_status("Select mode and drives to begin");
    writable::first_key_loop = 0;
    show_dup_bytes();
    for (int32_t i = 0; i < LIST_ROWS && i < dup_count; ++i) {
        win_puts_at(list_window, i, 0, SLOT_ROW_AT_REST, format_list_row(i));
    }
    list_window_start(draw_bar);
}

namespace {

// Keys typed while the program was busy are not commands; scripted keys stay.
void discard_typed_keys() {
    while (key_waiting()) bios_read_key();
}

// Enter, Tab and Backspace are Ctrl-M, Ctrl-I and Ctrl-H: drives M, I and H.
// A drive that cannot be logged leaves the one shown before current, so
// the panel's letter stays with its figures.
void show_drive(uint16_t key) { log_to_drive(key - 1); }

void toggle_mode() {
    writable::ScanMode ^= 1;
    show_mode_field(ScanMode == MODE_ALIAS);
}

// F5: back to the driver only when at least one drive can be scanned.
bool start_processing() {
    list_path_from_start();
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
    list_path_from_start();
    start_drive_iteration();
    win_clear(list_window);
    table_reset();
    show_scan_stats();
}

// F3: an accepted mask, even the same one, throws the scan away.
void change_mask() {
    if (mask_dialog()) {
        show_mask_field(mask_text);
        list_path_from_start();
        win_clear(list_window);
        table_reset();
    }
    show_scan_stats();
}

void compare_with_mark() {
    if (!refuse_empty_list()) compare_marked();
}

// F8: the tagged files when there are any and the user says so, else the
// file under the bar.
void delete_files() {
    if (tagged_count > 0 && delete_tagged()) {
        list_path_from_start();
        list_redraw_from_home();
        list_bar_changed(1);
        show_scan_stats();
    } else if (!refuse_empty_list()) {
        list_path_from_start();
        list_bar_changed(delete_at_cursor());
        show_scan_stats();
    }
}

}  // namespace

bool key_loop_serve(uint16_t key) {
    if (key >= first_drive_key && key <= last_drive_key) {
        show_drive(key);
        return false;
    }
    switch (key) {
    case READ_KEY_ESC:
        writable::rescan_needed = 0;
        writable::keep_running = 0;
        return true;
    case READ_KEY_F1: show_help(); break;
    case READ_KEY_F2: change_drives(); break;
    case READ_KEY_F3: change_mask(); break;
    case READ_KEY_F4: toggle_mode(); break;
    case READ_KEY_F5: return start_processing();
    case READ_KEY_F6: list_bar_changed(mark_toggle()); break;
    case READ_KEY_F7: compare_with_mark(); break;
    case READ_KEY_F8: delete_files(); break;
    case READ_KEY_F9: list_output_dialog(); break;
    case READ_KEY_F10: view_selected_file(); break;
    case 'T':
    case 't': list_row_changed(tag_toggle()); break;
    case 'U':
    case 'u':
        list_path_from_start();
        list_bar_changed(untag_all());
        break;
    case READ_KEY_ALT_T: list_bar_changed(tag_all_but_kept()); break;
    case READ_KEY_ALT_U: list_bar_changed(untag_by_rule()); break;
    case READ_KEY_HOME:
        list_path_from_start();
        list_bar_changed(list_home());
        break;
    case READ_KEY_END:
        list_path_from_start();
        list_bar_changed(list_end());
        break;
    case READ_KEY_UP:
    case READ_KEY_DOWN: list_bar_changed(list_line_move(key)); break;
    case READ_KEY_PGUP:
    case READ_KEY_PGDN: list_bar_changed(list_page_move(key)); break;
    case READ_KEY_LEFT: list_scroll_path(-1); break;
    case READ_KEY_RIGHT: list_scroll_path(+1); break;
    default: error_beep(); break;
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
        // Memory that runs out cuts the command short; the list stays.
        bool leaving = false;
        try {
            leaving = key_loop_serve(key);
        } catch (const std::bad_alloc&) {
            report_out_of_memory();
        }
        if (leaving) return;
    }
}
