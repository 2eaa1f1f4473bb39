/*
 * Keeps the drive table and the logged drive's figures in writable objects and publishes them
 * through const references to the same storage, so readers see every change at once.
 */
#include "core/drive_state.h"

#include "core/drive_state_writes.h"

namespace writable {

DriveEntry DriveTable[DRIVE_COUNT];
int16_t logged_drive;
DiskFree disk_info;
int64_t cluster_bytes;

}  // namespace writable

const DriveEntry (&DriveTable)[DRIVE_COUNT] = writable::DriveTable;
const int16_t& logged_drive = writable::logged_drive;
const DiskFree& disk_info = writable::disk_info;
const int64_t& cluster_bytes = writable::cluster_bytes;

// The index is not checked: drive must be 0 to 25.
void select_drive(int drive) { writable::DriveTable[drive].flags |= DRIVE_SELECTED; }
void toggle_drive_selection(int drive) { writable::DriveTable[drive].flags ^= DRIVE_SELECTED; }

void clear_drive_selection() {
    // The complement is computed as an int, hence the cast back to 16 bits; the available bit
    // survives.
    for (DriveEntry& drive : writable::DriveTable) drive.flags &= static_cast<uint16_t>(~DRIVE_SELECTED);
}

void reset_drive_state() {
    for (DriveEntry& drive : writable::DriveTable) drive = DriveEntry{};
    // Zero would mean drive A.
    writable::logged_drive = -1;
    writable::disk_info = DiskFree{};
    writable::cluster_bytes = 0;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool drive_state_started = (reset_drive_state(), true);

}  // namespace
