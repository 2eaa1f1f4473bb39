#include "core/driver_state.h"

int16_t keep_running;
int16_t rescan_needed;
int16_t abort_requested;
int16_t out_of_memory;
int16_t ScanMode;
uint8_t current_drive;
int16_t start_drive;
char start_directory[68];
uint32_t drives_not_scanned;
uint32_t drives_walked;
uint32_t drives_gone;
int16_t memory_ran_out;
int32_t files_not_read;
int32_t unread_files[NAMED_UNREAD_FILES];

namespace {

int16_t critical_error_seen;

}  // namespace

const int16_t& critical_error = critical_error_seen;

void clear_critical_error() { critical_error_seen = 0; }
void critical_error_handler() { critical_error_seen = 1; }

void reset_driver_state() {
    keep_running = 1;
    rescan_needed = 1;
    abort_requested = 0;
    out_of_memory = 0;
    ScanMode = MODE_NAME;
    current_drive = 0;
    start_drive = 0;
    start_directory[0] = '\0';
    critical_error_seen = 0;
    drives_not_scanned = 0;
    drives_walked = 0;
    drives_gone = 0;
    memory_ran_out = 0;
    files_not_read = 0;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool driver_state_started = (reset_driver_state(), true);

}  // namespace
