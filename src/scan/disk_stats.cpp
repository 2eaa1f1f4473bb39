// The values of the three statistics panels.
#include <cstdio>
#include <cstring>

#include "app/driver.h"
#include "dialogs/scan_mask.h"
#include "platform/winkit.h"
#include "scan/drives.h"
#include "scan/file_table.h"
#include "ui/main_screen.h"

DiskFree disk_info{};
int64_t cluster_bytes = 0;
int64_t disk_size = 0;
int64_t disk_free = 0;

namespace {

constexpr int byte_field_cells = 11;  // "% 10ld" of a ten-digit count
const char unit_letters[] = "KMG";

void show_selected_disk_bytes(int row, int64_t bytes) {
    char text[32];
    format_byte_field(text, bytes, byte_field_cells, true);
    win_puts_at(selected_disk_window, row, 10, 2, text);
}

void pad_to(char* text, int cells) {
    size_t length = std::strlen(text);
    while (length < static_cast<size_t>(cells)) text[length++] = ' ';
    text[length] = '\0';
}

}  // namespace

void format_byte_field(char* out, int64_t bytes, int cells, bool right_aligned) {
    std::snprintf(out, 24, right_aligned ? "% 10lld" : "%-10lld", static_cast<long long>(bytes));
    for (int unit = 0; std::strlen(out) > static_cast<size_t>(cells) && unit < 3; ++unit) {
        long long whole = static_cast<long long>(bytes >> (10 * (unit + 1)));
        std::snprintf(out, 24, right_aligned ? "% 9lld%c" : "%lld%c", whole, unit_letters[unit]);
    }
    pad_to(out, cells);
}

void show_disk_panel() {
    dos_get_disk_free(0, &disk_info);
    cluster_bytes = disk_info.bytes_per_sector * disk_info.sectors_per_cluster;
    disk_size = disk_info.total_clusters * cluster_bytes;
    disk_free = disk_info.avail_clusters * cluster_bytes;
    show_selected_disk_bytes(1, disk_size);
    show_selected_disk_bytes(2, disk_free);
    win_putc_at(selected_disk_window, 0, 10, 2, 'A' + current_drive);
    show_dup_bytes();
}

// Every listed file counts, the first of its group too: the figure is the
// space the listed files take, not what deleting the copies would free.
void show_dup_bytes() {
    int64_t total = 0;
    int64_t on_drive = 0;
    for (int32_t k = 0; k < dup_count; ++k) {
        const FileEntry* entry = listed_file(k);
        total += entry->size;
        if (drive_of(entry) == current_drive) on_drive += entry->size;
    }
    show_selected_disk_bytes(3, on_drive);
    char text[32];
    format_byte_field(text, total, byte_field_cells, false);
    win_puts_at(scan_stats_window, 3, 13, 2, text);
}

void show_scan_stats() {
    show_disk_panel();
    win_printf_at(scan_stats_window, 0, 13, 2, "%-6d", dir_count);
    win_printf_at(scan_stats_window, 1, 13, 2, "%-6d", file_count);
    win_printf_at(scan_stats_window, 2, 13, 2, "%-6d", dup_count);
    win_printf_at(scan_style_window, 0, 8, 2, "%-12s", mask_text);
    win_puts_at(scan_style_window, 1, 8, 2, ScanMode == MODE_ALIAS ? "ALIAS" : "NAME ");
}
