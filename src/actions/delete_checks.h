// The DOS calls of a deletion and what must hold before a listed file is
// deleted.  Each call clears critical_error first and counts a critical
// error as a failure.
#pragma once

#include <cstdint>

#include "scan/file_table.h"

int16_t file_exists(const char* path);
int16_t file_writable(const char* path);
// 1 when the file was deleted.
int16_t delete_file(const char* path);

// 1 when the file on disk still has the size, date and time its record
// holds: anything else means it changed after identification, and deleting
// it would lose the only copy of the change.
int16_t unchanged_since_scan(const char* path, const FileEntry* entry);

// 1 when deleting list position k would remove the last copy of its
// contents: in a list made by contents, when no other member of its group
// is still on disk as it was scanned with the bytes k's file holds now.
// Equal names say nothing about contents, so a list made by names never
// keeps a file back.
int16_t last_copy_of_content(int32_t k);
