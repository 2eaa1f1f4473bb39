// The drives' operations (their table is in core/drive_state.h): the probe,
// the iteration over the selected ones, logging to a drive, and the three
// statistics panels.
#pragma once

#include <cstdint>

#include "core/drive_state.h"

void probe_drives();
void start_drive_iteration();
// The next drive (2..25) that is available and selected, or 0.
int next_selected_drive();
// Makes the drive (0 = A) current_drive and the current DOS drive, at its
// root; 1, or 0 when the drive cannot be used (reported to the user), and
// current_drive is the one before.
int log_to_drive(int drive);

// Whether the drive (0 = A) is still there, its root not removed; the
// critical error it meets is cleared again.
bool drive_is_there(int drive);

// Whether the logged drive is a directory of a larger filesystem (a
// substituted drive), so that disk_info is the filesystem's, not its own.
bool logged_drive_is_directory();

void show_disk_panel();
void show_dup_bytes();
void show_scan_stats();
