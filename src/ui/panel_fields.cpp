#include "ui/panel_fields.h"

#include <charconv>
#include <cstring>

#include "platform/winkit.h"
#include "ui/byte_field.h"
#include "ui/main_screen.h"
#include "ui/palette.h"

namespace {

constexpr int STATS_VALUE_COL = 13;
constexpr int STYLE_VALUE_COL = 8;
constexpr int DISK_VALUE_COL = 10;

// Every panel figure keeps a blank before the panel's frame: ten cells,
// then one blank written with it, over whatever a longer figure left.
constexpr int figure_cells = 10;

// As "%-6d" would write it: a scan shows its file count at every file, and
// printf's own formatting took longer than the rest of adding one.
void show_count(int row, int32_t count) {
    char text[16];
    char* end = std::to_chars(text, text + sizeof text - 1, count).ptr;
    while (end < text + 6) *end++ = ' ';
    *end = '\0';
    win_puts_at(scan_stats_window, row, STATS_VALUE_COL, SLOT_PANEL_VALUE, text);
}

void show_figure(int window, int row, int col, int64_t bytes, ByteAlign align) {
    char text[40];
    format_byte_field(text, bytes, figure_cells, align);
    std::strcat(text, " ");
    win_puts_at(window, row, col, SLOT_PANEL_VALUE, text);
}

void show_disk_figure(int row, int64_t bytes) {
    show_figure(selected_disk_window, row, DISK_VALUE_COL, bytes, ByteAlign::right_blank);
}

}  // namespace

void show_dir_count(int32_t count) { show_count(0, count); }
void show_file_count(int32_t count) { show_count(1, count); }
void show_dup_count(int32_t count) { show_count(2, count); }
void show_dup_bytes_total(int64_t bytes) { show_figure(scan_stats_window, 3, STATS_VALUE_COL, bytes, ByteAlign::left); }

void show_mask_field(const char* mask) {
    win_printf_at(scan_style_window, 0, STYLE_VALUE_COL, SLOT_PANEL_VALUE, "%-12s", mask);
}
void show_mode_field(bool alias) {
    win_puts_at(scan_style_window, 1, STYLE_VALUE_COL, SLOT_PANEL_VALUE, alias ? "ALIAS" : "NAME ");
}

void show_drive_letter(uint8_t drive) {
    win_putc_at(selected_disk_window, 0, DISK_VALUE_COL, SLOT_PANEL_VALUE, 'A' + drive);
}
void show_disk_size(int64_t bytes) { show_disk_figure(1, bytes); }
void show_disk_free(int64_t bytes) { show_disk_figure(2, bytes); }
void show_drive_dup_bytes(int64_t bytes) { show_disk_figure(3, bytes); }
