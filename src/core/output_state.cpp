#include "core/output_state.h"

#include <cstring>

char list_file_path[LIST_PATH_BYTES];
int16_t list_outcome;
bool host_list_failure_told;
bool host_list_left_out_told;
bool host_list_out_missing;

void reset_output_state() {
    std::strcpy(list_file_path, "KOZLIST.LOG");
    list_outcome = LIST_NOT_ASKED;
    host_list_failure_told = false;
    host_list_left_out_told = false;
    host_list_out_missing = false;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool output_state_started = (reset_output_state(), true);

}  // namespace
