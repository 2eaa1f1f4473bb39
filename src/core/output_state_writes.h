// What the list output keeps between its runs, writable: by the list output.
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_output) && !defined(KOZ_TEST_CODE)
#error "the list output alone keeps its path and outcome"
#endif

#include "core/output_state.h"

namespace writable {

extern char list_file_path[LIST_PATH_BYTES];
extern int16_t list_outcome;
extern bool host_list_failure_told;
extern bool host_list_left_out_told;
extern bool host_list_out_missing;

}  // namespace writable
