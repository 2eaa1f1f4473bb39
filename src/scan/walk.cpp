#include "scan/walk.h"

#include <cstring>

#include "core/driver_state.h"
#include "core/mask_state.h"
#include "core/not_searched_state.h"
#include "platform/dos.h"
#include "scan/drives.h"
#include "scan/file_table.h"
#include "scan/walk_estimate.h"
#include "ui/progress.h"

namespace {

constexpr size_t longest_walked_path = 67;
constexpr int walk_attributes = FA_HIDDEN | FA_SYSTEM | FA_DIREC;

// One part of a name against its expanded mask: each character equal or a
// '?'; mask positions left after the part ends must all be '?'.
bool part_matches(const char* part, size_t length, const char* mask) {
    size_t i = 0;
    for (; i < length; ++i) {
        if (mask[i] == '\0') return false;
        if (mask[i] != '?' && mask[i] != part[i]) return false;
    }
    for (; mask[i] != '\0'; ++i) {
        if (mask[i] != '?') return false;
    }
    return true;
}

bool is_dot_entry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Clusters a file occupies on the logged drive (0 for an empty file).
int64_t clusters_of(int64_t size) {
    int64_t cluster = cluster_bytes > 0 ? cluster_bytes : 1;  // a drive that gave no figures
    return (size + cluster - 1) / cluster;
}

void record_file(int32_t dir, const FindRecord& found) {
    const int64_t clusters = clusters_of(found.size);
    add_work_done(clusters);
    walk_estimate_file(clusters);
    progress_update();
    if (found.size < dos_min_file_size()) return;  // walked, counted in the bar, not listed
    if (mask_matches_all || mask_matches(found.name)) add_file_entry(dir, &found.attrib, dos_find_file_id(&found));
}

// Why a directory of the drive could not be entered or listed, from the
// DOS error; memory that ran out ends the walk instead, and a critical
// error is the drive's, which the driver tells.
void not_searched(const char* path, int error) {
    if (error == DOSERR_NO_MEMORY) {
        table_out_of_memory();
        return;
    }
    if (critical_error) return;
    const bool gone = error == DOSERR_PATH_NOT_FOUND || error == DOSERR_FILE_NOT_FOUND;
    note_dir_not_searched(current_drive, gone ? NOT_SEARCHED_VANISHED : NOT_SEARCHED_UNREADABLE, path);
}

}  // namespace

int mask_matches(const char* name) {
    const char* dot = std::strchr(name, '.');
    size_t base_length = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    const char* ext = dot != nullptr ? dot + 1 : "";
    return part_matches(name, base_length, name_mask) && part_matches(ext, std::strlen(ext), ext_mask) ? 1 : 0;
}

void walk_directory(int32_t dir, const char* parent_path) {
    char path[81];
    std::strcpy(path, parent_path);
    std::strcat(path, dir_at(dir)->name);
    // A directory too deep, or one that cannot be entered, keeps its
    // record and is not listed: it is noted as not searched.
    if (std::strlen(path) > longest_walked_path) {
        note_dir_not_searched(current_drive, NOT_SEARCHED_TOO_DEEP, path);
        return;
    }
    if (dos_chdir(path) != 0 && parent_path[0] != '\0') {
        not_searched(path, dos_last_error());
        return;
    }

    FindRecord found{};
    int result = dos_find_first("*.*", walk_attributes, &found);
    if (result != 0 && result != DOSERR_NO_MORE_FILES && result != DOSERR_FILE_NOT_FOUND) {
        not_searched(path, result);
        if (out_of_memory) return;
    }
    if (dir != 0) std::strcat(path, "\\");
    const bool listed = result == 0;
    if (listed) walk_estimate_enter(&found);
    while (result == 0) {
        if (found.attrib & FA_DIREC) {
            if (!is_dot_entry(found.name)) {
                int32_t subdir = add_dir_entry(dir, found.name);
                if (out_of_memory) break;
                walk_estimate_subdir_begin();
                walk_directory(subdir, path);
                walk_estimate_subdir_end();
            }
        } else {
            record_file(dir, found);
        }
        if (out_of_memory) break;
        result = dos_find_next(&found);
        if (abort_requested) break;
    }
    if (listed) walk_estimate_leave();
    if (out_of_memory) return;
    dos_chdir(parent_path);
}
