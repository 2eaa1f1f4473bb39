/*
 * Walks the duplicate list once, handing each entry's group, path and file details to the
 * platform, stopping at the first failure.
 */
#include "output/host_list.h"

#include "core/file_table_state.h"
#include "platform/dos.h"

namespace {

constexpr int full_path_bytes = 81;  // a full path is at most 80 characters

}  // namespace

bool write_host_list() {
    if (dos_host_list_begin() != 0) return false;
    char path[full_path_bytes];
    // With dup_count 0 nothing is added, and the begun, empty list still counts as success.
    for (int32_t k = 0; k < dup_count; ++k) {
        const FileEntry* entry = listed_file(k);
        file_path(path, entry);
        if (dos_host_list_add(entry->group, path, entry->file_id, entry->size, entry->date, entry->time) != 0) {
            // Entries before k may already be added, so the begun list is dropped whole.
            dos_host_list_abandon();
            return false;
        }
    }
    return true;
}
