#include "actions/delete_checks.h"

#include <cstdio>

#include "actions/listed_entry.h"
#include "core/driver_state.h"
#include "identify/content_identify.h"
#include "platform/dos.h"

namespace {

constexpr int ACCESS_WRITE = 2;
// Plain, read-only, hidden and system files: whatever a listed file can be.
constexpr int ANY_FILE = FA_RDONLY | FA_HIDDEN | FA_SYSTEM;

int16_t succeeded(int result) { return result == 0 && !critical_error ? 1 : 0; }

int32_t first_of_group(int32_t k) {
    while (k > 0 && group_at(k - 1) == group_at(k)) --k;
    return k;
}

// Both files open and read to the end with the same bytes.  A file that
// cannot be opened or read holds no copy.
bool same_bytes(const char* path_a, const FileEntry* entry_a, const char* path_b, const FileEntry* entry_b) {
    clear_critical_error();
    FILE* a = dos_fopen_read_id(path_a, entry_a->file_id);
    FILE* b = a != nullptr ? dos_fopen_read_id(path_b, entry_b->file_id) : nullptr;
    const bool same = b != nullptr && !critical_error && compare_files(a, b) == 1 && !critical_error;
    if (b != nullptr) std::fclose(b);
    if (a != nullptr) std::fclose(a);
    return same;
}

// Another member that still holds the bytes k holds now.  One changed since
// the scan is no copy; nor is one whose bytes differ though its size and
// stamp do not (rewritten within the stamp's two seconds, or its time set
// back), which is why the bytes are compared again.  When k's own size or
// stamp changed, the deletion is refused for that, so its bytes need no
// comparing.
int16_t other_copy_on_disk(int32_t k) {
    const uint32_t group = group_at(k);
    char own_path[FULL_PATH_BYTES];
    listed_path(own_path, k);
    const bool compare_bytes = unchanged_since_scan(own_path, listed_file(k)) != 0;
    char path[FULL_PATH_BYTES];
    for (int32_t j = first_of_group(k); j < dup_count && group_at(j) == group; ++j) {
        if (j == k) continue;
        listed_path(path, j);
        if (!unchanged_since_scan(path, listed_file(j))) continue;
        if (!compare_bytes || same_bytes(own_path, listed_file(k), path, listed_file(j))) return 1;
    }
    return 0;
}

}  // namespace

int16_t file_exists(const char* path, const FileEntry* entry) {
    FindRecord found{};
    clear_critical_error();
    if (!succeeded(dos_find_first(path, ANY_FILE, &found))) return 0;
    return dos_same_file(dos_find_file_id(&found), entry->file_id) ? 1 : 0;
}

int16_t file_writable(const char* path) {
    clear_critical_error();
    return succeeded(dos_access(path, ACCESS_WRITE));
}

int16_t delete_file(const char* path, const FileEntry* entry) {
    clear_critical_error();
    return succeeded(dos_unlink_id(path, entry->file_id));
}

int16_t unchanged_since_scan(const char* path, const FileEntry* entry) {
    FindRecord found{};
    clear_critical_error();
    // A file that cannot be found now cannot be shown to be the one scanned.
    if (!succeeded(dos_find_first(path, ANY_FILE, &found))) return 0;
    return dos_find_file_id(&found) == entry->file_id && found.size == entry->size && found.date == entry->date &&
                   found.time == entry->time
               ? 1
               : 0;
}

int16_t last_copy_of_content(int32_t k) {
    if (!list_by_content) return 0;
    return other_copy_on_disk(k) ? 0 : 1;
}
