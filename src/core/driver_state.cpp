/*
 * Stores the state shared by the main cycle, the scan and the long operations, and exposes it as
 * const references to the writable objects. Code without write access reports events through the
 * small note and request functions, which set a flag, a drive bit or a counter that stays until it
 * is reset.
 */
#include "core/driver_state.h"

#include "core/driver_state_writes.h"

namespace writable {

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

}  // namespace writable

const int16_t& keep_running = writable::keep_running;
const int16_t& rescan_needed = writable::rescan_needed;
const int16_t& abort_requested = writable::abort_requested;
const int16_t& out_of_memory = writable::out_of_memory;
const int16_t& ScanMode = writable::ScanMode;
const uint8_t& current_drive = writable::current_drive;
const int16_t& start_drive = writable::start_drive;
const char (&start_directory)[68] = writable::start_directory;
const uint32_t& drives_not_scanned = writable::drives_not_scanned;
const uint32_t& drives_walked = writable::drives_walked;
const uint32_t& drives_gone = writable::drives_gone;
const int16_t& memory_ran_out = writable::memory_ran_out;
const int32_t& files_not_read = writable::files_not_read;
const int32_t (&unread_files)[NAMED_UNREAD_FILES] = writable::unread_files;

void request_abort() { writable::abort_requested = 1; }
void request_rescan() { writable::rescan_needed = 1; }
void note_memory_ran_out() { writable::memory_ran_out = 1; }
// Drive 2 (C:) sets bit 2, value 4. Noting the same drive again changes nothing.
void note_drive_gone(int drive) { writable::drives_gone |= uint32_t{1} << drive; }

void note_file_not_read(int32_t entry) {
    // The count before the increment is the next free slot. With room for 3, a fifth file raises
    // the count to 5 but stores no offset, so readers must stop at the smaller of the count and
    // NAMED_UNREAD_FILES.
    if (files_not_read < NAMED_UNREAD_FILES) writable::unread_files[files_not_read] = entry;
    ++writable::files_not_read;
}

namespace {

// Unlike the other state, this has no writable name outside the file: it changes only through the
// two functions below and the reset.
int16_t critical_error_seen;

}  // namespace

const int16_t& critical_error = critical_error_seen;

void clear_critical_error() { critical_error_seen = 0; }
void critical_error_handler() { critical_error_seen = 1; }

void reset_driver_state() {
    writable::keep_running = 1;
    writable::rescan_needed = 1;
    writable::abort_requested = 0;
    writable::out_of_memory = 0;
    writable::ScanMode = MODE_NAME;
    writable::current_drive = 0;
    writable::start_drive = 0;
    writable::start_directory[0] = '\0';
    critical_error_seen = 0;
    writable::drives_not_scanned = 0;
    writable::drives_walked = 0;
    writable::drives_gone = 0;
    writable::memory_ran_out = 0;
    // The offsets in unread_files are left as they are; a count of 0 makes them meaningless.
    writable::files_not_read = 0;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool driver_state_started = (reset_driver_state(), true);

}  // namespace
