// The values of the three statistics panels, from the disk and the tables.
#include "core/drive_state_writes.h"
#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "core/mask_state.h"
#include "scan/drives.h"
#include "ui/panel_fields.h"

namespace {

int64_t disk_size = 0;
int64_t disk_free = 0;

}  // namespace

void show_disk_panel() {
    dos_get_disk_free(0, &writable::disk_info);
    writable::cluster_bytes = disk_info.bytes_per_sector * disk_info.sectors_per_cluster;
    disk_size = disk_info.total_clusters * cluster_bytes;
    disk_free = disk_info.avail_clusters * cluster_bytes;
    show_disk_size(disk_size);
    show_disk_free(disk_free);
    show_drive_letter(current_drive);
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
    show_drive_dup_bytes(on_drive);
    show_dup_bytes_total(total);
}

void show_scan_stats() {
    show_disk_panel();
    show_dir_count(dir_count);
    show_file_count(file_count);
    show_dup_count(dup_count);
    show_mask_field(mask_text);
    show_mode_field(ScanMode == MODE_ALIAS);
}
