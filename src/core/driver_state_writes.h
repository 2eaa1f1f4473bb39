// The driver's state, writable: by the driver and the key loop (the app
// library), and for the drive it logs and the table's growth, by the scan.
// Every other library notes what it meets through core/driver_state.h.
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_app) && !defined(KOZ_LIBRARY_scan) && !defined(KOZ_TEST_CODE)
#error "the driver alone writes the driver's state"
#endif

#include "core/driver_state.h"

namespace writable {

#if !defined(KOZ_LIBRARY_app) || defined(KOZ_TEST_CODE)
extern uint8_t current_drive;  // the scan's log_to_drive
extern int16_t out_of_memory;  // the scan's table
#endif
#if !defined(KOZ_LIBRARY_scan) || defined(KOZ_TEST_CODE)
extern int16_t keep_running;
extern int16_t rescan_needed;
extern int16_t abort_requested;
extern int16_t ScanMode;
extern int16_t start_drive;
extern char start_directory[68];
extern uint32_t drives_not_scanned;
extern uint32_t drives_walked;
extern uint32_t drives_gone;
extern int16_t memory_ran_out;
extern int32_t files_not_read;
#endif

}  // namespace writable
