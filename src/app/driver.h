// The program's entry and spine: start-up, the main cycle of key loop and
// processing, and the end with the start drive and directory restored.
#pragma once

#include <cstdint>

#include "core/driver_state.h"  // the state the driver shares with every layer

extern const char* const banner_text;

// Exit codes: 0 normal end, 1 command line, 2 start drive, 3 no memory for
// the popups, and two of unattended runs: the list was not written, and
// the list was written (or there were no duplicates) but part of what was
// asked was not searched or not finished: a selected drive not scanned or
// not to its end, directories not entered, memory that ran out.
constexpr int EXIT_LIST_NOT_WRITTEN = 4;
constexpr int EXIT_NOT_ALL_SEARCHED = 5;

// The DOS break hook: a break never ends the program.
int break_handler();

int init_program();
int koz_main(int argc, char** argv);
