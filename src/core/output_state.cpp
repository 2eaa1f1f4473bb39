/*
 * Stores what the list output remembers from one run to the next, written through namespace
 * writable and read through const references. The reset gives the start-up path, outcome and
 * cleared flags, and runs once by itself as the process starts.
 */
#include "core/output_state.h"

#include <cstring>

#include "core/output_state_writes.h"

namespace writable {

char list_file_path[LIST_PATH_BYTES];
int16_t list_outcome;
bool host_list_failure_told;
bool host_list_left_out_told;
bool host_list_out_missing;

}  // namespace writable

const char (&list_file_path)[LIST_PATH_BYTES] = writable::list_file_path;
const int16_t& list_outcome = writable::list_outcome;
const bool& host_list_failure_told = writable::host_list_failure_told;
const bool& host_list_left_out_told = writable::host_list_left_out_told;
const bool& host_list_out_missing = writable::host_list_out_missing;

void reset_output_state() {
    // The name and its NUL take 12 of the 69 bytes; strcpy checks no length, so a longer default
    // must still fit.
    std::strcpy(writable::list_file_path, "KOZLIST.LOG");
    writable::list_outcome = LIST_NOT_ASKED;
    writable::host_list_failure_told = false;
    writable::host_list_left_out_told = false;
    writable::host_list_out_missing = false;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool output_state_started = (reset_output_state(), true);

}  // namespace
