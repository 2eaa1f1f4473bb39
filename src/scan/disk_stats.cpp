// The values of the three statistics panels.
#include <cstring>

#include "core/driver_state.h"
#include "dialogs/scan_mask.h"
#include "platform/winkit.h"
#include "scan/drives.h"
#include "scan/file_table.h"
#include "ui/byte_field.h"
#include "ui/main_screen.h"

namespace {

int64_t disk_size = 0;
int64_t disk_free = 0;

// Every panel figure keeps a blank before the panel's frame: ten cells,
// then one blank written with it, over whatever a longer figure left.
constexpr int figure_cells = 10;

void show_figure(int window, int row, int col, int64_t bytes, ByteAlign align) {
    char text[40];
    format_byte_field(text, bytes, figure_cells, align);
    std::strcat(text, " ");
    win_puts_at(window, row, col, 2, text);
}

void show_selected_disk_bytes(int row, int64_t bytes) {
    show_figure(selected_disk_window, row, 10, bytes, ByteAlign::right_blank);
}

}  // namespace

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
    show_figure(scan_stats_window, 3, 13, total, ByteAlign::left);
}

void show_scan_stats() {
    show_disk_panel();
    win_printf_at(scan_stats_window, 0, 13, 2, "%-6d", dir_count);
    win_printf_at(scan_stats_window, 1, 13, 2, "%-6d", file_count);
    win_printf_at(scan_stats_window, 2, 13, 2, "%-6d", dup_count);
    win_printf_at(scan_style_window, 0, 8, 2, "%-12s", mask_text);
    win_puts_at(scan_style_window, 1, 8, 2, ScanMode == MODE_ALIAS ? "ALIAS" : "NAME ");
}
