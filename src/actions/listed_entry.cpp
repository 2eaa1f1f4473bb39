/*
 * Joins directory and name without adding a separator, so dir_path must supply it.
 */
#include "actions/listed_entry.h"

#include <cstring>

#include "core/file_table_state.h"

void listed_path(char* buffer, int32_t k) {
    const FileEntry* entry = listed_file(k);
    dir_path(buffer, entry->dir);
    std::strcat(buffer, entry->name);
}
