#include "core/drive_state.h"

DriveEntry DriveTable[DRIVE_COUNT];
int16_t logged_drive;
DiskFree disk_info;
int64_t cluster_bytes;

void reset_drive_state() {
    for (DriveEntry& drive : DriveTable) drive = DriveEntry{};
    logged_drive = -1;
    disk_info = DiskFree{};
    cluster_bytes = 0;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool drive_state_started = (reset_drive_state(), true);

}  // namespace
