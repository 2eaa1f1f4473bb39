// What the list output (F9) keeps between its runs: the path offered next,
// and what the last run came to, which an unattended run ends with.  The
// list output alone writes it (core/output_state_writes.h).
#pragma once

#include <cstdint>

constexpr int LIST_PATH_BYTES = 69;  // 68 characters and the NUL
// The last path accepted (also one then refused), offered at the next F9.
extern const char (&list_file_path)[LIST_PATH_BYTES];

// What the last F9 came to; an unattended run ends with it.
// clang-format off
enum ListOutcome : int16_t {
    LIST_NOT_ASKED,    // F9 never ran
    LIST_EMPTY,        // no duplicates to list: nothing to write
    LIST_WRITTEN,      // the whole list is in the file
    LIST_NOT_WRITTEN,  // refused, cancelled, or the write failed
    LIST_HOST_NOT_WRITTEN,  // the host list asked for could not be written, so neither was the list
};
// clang-format on
extern const int16_t& list_outcome;

// Said once a run, at its end, of the host lists: that one could not be
// written, that listed files were left out of one.
extern const bool& host_list_failure_told;
extern const bool& host_list_left_out_told;

// A host list for standard output goes there at the end of the run; true
// when the last one could not be made (said then), so that the run ends
// with the code of a list not delivered.
extern const bool& host_list_out_missing;

// KOZLIST.LOG offered, F9 never run.
void reset_output_state();
