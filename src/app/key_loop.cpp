#include "app/key_loop.h"

#include "app/driver.h"
#include "app/keyboard.h"
#include "app/tone.h"
#include "platform/bios.h"
#include "platform/winkit.h"
#include "scan/drives.h"
#include "scan/file_table.h"
#include "ui/main_screen.h"
#include "ui/popups.h"

int16_t first_key_loop = 1;

namespace {

constexpr uint16_t first_drive_key = 3;   // Ctrl-C
constexpr uint16_t last_drive_key = 26;   // Ctrl-Z

void enter_loop() {
    win_hide(progress_window);
    win_clear(list_window);
    win_printf_at(scan_stats_window, 2, 13, 2, "%-6d", dup_count);
    show_status("");
    if (first_key_loop) show_status("Select mode and drives to begin");
    first_key_loop = 0;
    show_dup_bytes();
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
    start_drive_iteration();
    if (next_selected_drive() == 0) {
        message_box("A disk drive must be selected to begin processing");
        return false;
    }
    start_drive_iteration();
    return true;
}

}  // namespace

void key_loop() {
    enter_loop();
    for (;;) {
        discard_typed_keys();
        uint16_t key = read_key();
        show_status("");
        if (key >= first_drive_key && key <= last_drive_key) {
            show_drive(key);
        } else if (key == KEY_ESC) {
            rescan_needed = 0;
            keep_running = 0;
            return;
        } else if (key == KEY_F4) {
            toggle_mode();
        } else if (key == KEY_F5) {
            if (start_processing()) return;
        } else {
            tone(2000);
        }
    }
}
