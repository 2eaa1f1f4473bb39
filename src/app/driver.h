// The program's entry and spine: start-up, the main cycle of key loop and
// processing, and the end with the start drive and directory restored.
#pragma once

#include <cstdint>

constexpr int version_major = 2;
constexpr int version_minor = 61;

extern int16_t keep_running;     // the main cycle goes on while nonzero
extern int16_t rescan_needed;    // the next processing pass scans the drives again
extern int16_t abort_requested;  // Esc during a long operation; only the driver clears it
extern int16_t out_of_memory;    // the table or the index could not grow
extern int16_t ScanMode;         // 0 NAME, 1 ALIAS
extern uint8_t current_drive;    // drive scanned or shown, 0 = A
extern int16_t start_drive;      // the DOS drive current at start-up
extern char start_directory[68]; // its working directory then, "C:\..."
extern int16_t critical_error;   // a DOS critical error since it was last cleared
extern const char* const banner_text;
extern char root_name[3];  // "C:", its letter set before each drive is walked

// Exit codes: 0 normal end, 1 command line, 2 start drive, 3 no memory for
// the popups, and two of unattended runs: the list was not written, and
// the list was written (or there were no duplicates) but a selected drive
// could not be scanned, or not to its end.
constexpr int EXIT_LIST_NOT_WRITTEN = 4;
constexpr int EXIT_DRIVE_NOT_SCANNED = 5;

// What the last scan came to: the selected drives it could not read (bit d
// for drive d, 0 = A), and how many it walked.
extern uint32_t drives_not_scanned;
extern int16_t drives_walked;

constexpr int16_t MODE_NAME = 0;
constexpr int16_t MODE_ALIAS = 1;

// The DOS hooks: a critical error makes the failing call fail quietly; a
// break never ends the program.
void critical_error_handler();
int break_handler();

int init_program();
int koz_main(int argc, char** argv);
