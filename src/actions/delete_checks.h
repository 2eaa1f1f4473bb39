// The DOS calls of a deletion and what must hold before a listed file is
// deleted.  Each call clears critical_error first and counts a critical
// error as a failure.
#pragma once

#include <cstdint>

#include "core/file_table_state.h"

// A path names the file of a record only while it leads to the file that
// was scanned: what was listed under a name may have been renamed, removed
// or replaced since.
int16_t file_exists(const char* path, const FileEntry* entry);
int16_t file_writable(const char* path);
// 1 when the file was deleted; only the record's own file ever is.
int16_t delete_file(const char* path, const FileEntry* entry);

// 1 when the path still leads to the record's file, with the size, date
// and time the record holds: anything else means it changed after
// identification, and deleting it would lose the only copy of the change.
int16_t unchanged_since_scan(const char* path, const FileEntry* entry);

// 1 when deleting list position k would remove the last copy of its
// contents: in a list made by contents, when no other member of its group
// is still on disk as it was scanned with the bytes k's file holds now.
// Equal names say nothing about contents, so a list made by names never
// keeps a file back.
int16_t last_copy_of_content(int32_t k);
