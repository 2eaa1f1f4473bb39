// The drives: which exist and which are selected, the iteration over the
// selected ones, logging to a drive, and the three statistics panels.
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

extern DriveEntry DriveTable[DRIVE_COUNT];
extern int16_t drive_cursor;         // -1 before the first drive, 26 when done
extern int16_t logged_drive;         // drive left at its root by log_to_drive, -1 none
extern char logged_drive_dir[68];    // its working directory before that
extern DiskFree disk_info;           // free-space record of the logged drive
extern int64_t cluster_bytes, disk_size, disk_free;

void probe_drives();
void start_drive_iteration();
// The next drive (2..25) that is available and selected, or 0.
int next_selected_drive();
// Makes current_drive the current DOS drive at its root; 1, or 0 when the
// drive cannot be used (reported to the user).
int log_to_drive();

// Whether the logged drive is a directory of a larger filesystem (a
// substituted drive), so that disk_info is the filesystem's, not its own.
bool logged_drive_is_directory();

void show_disk_panel();
void show_dup_bytes();
void show_scan_stats();
