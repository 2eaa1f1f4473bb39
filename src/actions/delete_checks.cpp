#include "actions/delete_checks.h"

#include "actions/listed_entry.h"
#include "app/driver.h"
#include "identify/content_identify.h"
#include "platform/dos.h"

namespace {

constexpr int ACCESS_EXISTS = 0;
constexpr int ACCESS_WRITE = 2;
// Plain, read-only, hidden and system files: whatever a listed file can be.
constexpr int ANY_FILE = FA_RDONLY | FA_HIDDEN | FA_SYSTEM;

int16_t succeeded(int result) { return result == 0 && !critical_error ? 1 : 0; }

uint32_t group_at(int32_t k) { return listed_file(k)->group; }

int32_t first_of_group(int32_t k) {
    while (k > 0 && group_at(k - 1) == group_at(k)) --k;
    return k;
}

// Another member that still holds the contents it was grouped by: one only
// present on disk, but changed since, is no copy.
int16_t other_copy_on_disk(int32_t k) {
    const uint32_t group = group_at(k);
    char path[FULL_PATH_BYTES];
    for (int32_t j = first_of_group(k); j < dup_count && group_at(j) == group; ++j) {
        if (j == k) continue;
        listed_path(path, j);
        if (unchanged_since_scan(path, listed_file(j))) return 1;
    }
    return 0;
}

}  // namespace

int16_t file_exists(const char* path) {
    critical_error = 0;
    return succeeded(dos_access(path, ACCESS_EXISTS));
}

int16_t file_writable(const char* path) {
    critical_error = 0;
    return succeeded(dos_access(path, ACCESS_WRITE));
}

int16_t delete_file(const char* path) {
    critical_error = 0;
    return succeeded(dos_unlink(path));
}

int16_t unchanged_since_scan(const char* path, const FileEntry* entry) {
    FindRecord found{};
    critical_error = 0;
    // A file that cannot be found now cannot be shown to be the one scanned.
    if (!succeeded(dos_find_first(path, ANY_FILE, &found))) return 0;
    return found.size == entry->size && found.date == entry->date && found.time == entry->time ? 1 : 0;
}

int16_t last_copy_of_content(int32_t k) {
    if (!list_by_content) return 0;
    return other_copy_on_disk(k) ? 0 : 1;
}
