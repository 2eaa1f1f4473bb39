// The directory walk of one drive and the mask test of each file name.
#pragma once

#include <cstdint>

// Walks the directory of the DirEntry at `dir` below parent_path ("" for a
// drive record, whose root log_to_drive made current): a DirEntry for every
// subdirectory, depth first, and a FileEntry for every file that passes the
// mask; every file met feeds the progress display with its clusters.
void walk_directory(int32_t dir, const char* parent_path);
// 1 when the 8.3 name passes the scan mask, else 0.
int mask_matches(const char* name);
