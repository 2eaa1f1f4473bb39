// The values in the main screen's three panels, beside the labels
// build_main_screen writes there.  Each field is drawn here and nowhere
// else: a count in six cells, a figure of bytes in ten and a blank, over
// whatever a longer value left.
#pragma once

#include <cstdint>

// Scan Stats
void show_dir_count(int32_t count);
void show_file_count(int32_t count);
void show_dup_count(int32_t count);
void show_dup_bytes_total(int64_t bytes);  // every listed file's bytes

// Scan Style
void show_mask_field(const char* mask);
void show_mode_field(bool alias);  // ALIAS, else NAME

// Selected Disk
void show_drive_letter(uint8_t drive);  // 0 is A
void show_disk_size(int64_t bytes);
void show_disk_free(int64_t bytes);
void show_drive_dup_bytes(int64_t bytes);  // the listed files' bytes on this drive
