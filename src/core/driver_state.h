// The driver's state: what the main cycle, the scan and every long
// operation share.  Any layer may read it; the driver (app) writes it
// through core/driver_state_writes.h, the scan logs the current drive,
// and what others meet they note through the functions below.  Its
// start-up values are those reset_driver_state gives (see
// core/program_state.h).
#pragma once

#include <cstdint>

constexpr int version_major = 2;
constexpr int version_minor = 61;

extern const int16_t& keep_running;        // the main cycle goes on while nonzero
extern const int16_t& rescan_needed;       // the next processing pass scans the drives again
extern const int16_t& abort_requested;     // Esc during a long operation; only the driver clears it
extern const int16_t& out_of_memory;       // the table or the index could not grow
extern const int16_t& ScanMode;            // 0 NAME, 1 ALIAS
extern const uint8_t& current_drive;       // drive scanned or shown, 0 = A
extern const int16_t& start_drive;         // the DOS drive current at start-up
extern const char (&start_directory)[68];  // its working directory then, "C:\..."
// A DOS critical error since it was last cleared: set only by the hook
// below, so every check reads clear, call, test.
extern const int16_t& critical_error;
void clear_critical_error();
// The DOS critical-error hook: the failing call fails quietly, and the
// caller finds critical_error set.
void critical_error_handler();

// What the last scan came to, bit d for drive d (0 = A): the selected
// drives it could not read, those it walked, and those of them that were
// gone when its list was asked for (F9): the list tells of their files
// what the scan found, but what came after their walk missed them.
extern const uint32_t& drives_not_scanned;
extern const uint32_t& drives_walked;
extern const uint32_t& drives_gone;
// Memory ran out since the last scan began (in the scan, in identifying
// what it found, in writing the list): the list is of what was found
// before, or there is none.
extern const int16_t& memory_ran_out;
// The files the last identification could not open or read, even one at
// a time: left out of its groups, and told.  The first few, by FileEntry
// offset, to be named.
constexpr int NAMED_UNREAD_FILES = 3;
extern const int32_t& files_not_read;
extern const int32_t (&unread_files)[NAMED_UNREAD_FILES];

constexpr int16_t MODE_NAME = 0;
constexpr int16_t MODE_ALIAS = 1;

// What a long operation, the scan or the list meets, for the driver to
// act on and clear: Esc, a table thrown away (scan again), memory gone, a
// drive gone, a file the identification could not read (its FileEntry).
void request_abort();
void request_rescan();
void note_memory_ran_out();
void note_drive_gone(int drive);
void note_file_not_read(int32_t entry);

// The main cycle running, a scan due, NAME mode, drive A:, no error.
void reset_driver_state();
