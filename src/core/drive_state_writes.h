// The drives' table and the logged drive's figures, writable: by the scan,
// which probes and logs the drives.  The selection changes through
// core/drive_state.h.
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_scan) && !defined(KOZ_TEST_CODE)
#error "the scan alone writes the drives' table and figures"
#endif

#include "core/drive_state.h"

namespace writable {

extern DriveEntry DriveTable[DRIVE_COUNT];
extern int16_t logged_drive;
extern DiskFree disk_info;
extern int64_t cluster_bytes;

}  // namespace writable
