// The program's shared state lives in core/, one header for each part of
// the program that owns some (driver_state.h, file_table_state.h, ...),
// readable by every layer above.  Each header's reset gives its start-up
// values, written there once: the process starts from them, and whatever
// runs the program again in the same process (a test, a fuzz input)
// starts from them again with reset_program_state.
#pragma once

// Every part's state to its start-up values.  The file table's block and
// index are released: table_allocate makes the block again.
void reset_program_state();
