// What every file action needs of a listed entry: its full path.  The
// refusal when there is no list to act on is refuse_empty_list
// (ui/list_window.h).
#pragma once

#include <cstdint>

#include "core/file_table_state.h"  // FULL_PATH_BYTES

// The full path of list position k, "C:\DOS\NAME.EXT", into a buffer of at
// least FULL_PATH_BYTES bytes.
void listed_path(char* buffer, int32_t k);
