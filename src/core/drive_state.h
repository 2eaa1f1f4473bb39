// The drives: which exist and which are selected, the drive logged last
// and the disk figures of the logged drive.  The scan's operations on them
// are in scan/drives.h; the scan alone writes them (through
// core/drive_state_writes.h), but for the selection, which the user makes
// with the functions below.
#pragma once

#include <cstdint>

#include "platform/dos.h"

struct DriveEntry {
    uint16_t flags;       // DRIVE_AVAILABLE | DRIVE_SELECTED
    int64_t total_bytes;  // capacity, found by the probe
};
constexpr uint16_t DRIVE_AVAILABLE = 1;
constexpr uint16_t DRIVE_SELECTED = 2;
constexpr int DRIVE_COUNT = 26;

extern const DriveEntry (&DriveTable)[DRIVE_COUNT];
extern const int16_t& logged_drive;  // drive left at its root by log_to_drive, -1 none
extern const DiskFree& disk_info;    // free-space record of the logged drive
extern const int64_t& cluster_bytes;

// The selection (drive 0 = A): one more drive, one drive in or out, none.
void select_drive(int drive);
void toggle_drive_selection(int drive);
void clear_drive_selection();

// No drive probed or selected, none logged, no figures.
void reset_drive_state();
