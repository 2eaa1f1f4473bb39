#include "identify/name_identify.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <vector>

#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "core/file_table_writes.h"
#include "core/identify_state_writes.h"
#include "core/tag_state.h"
#include "core/tag_state_writes.h"
#include "identify/content_identify.h"
#include "identify/drive_devices.h"
#include "identify/gap_sort.h"
#include "platform/dos.h"
#include "platform/winkit.h"
#include "ui/main_screen.h"
#include "ui/panel_fields.h"
#include "ui/progress.h"

namespace {

const char* name_at(int32_t position) { return file_at(FileIndex[position])->name; }

// A name of up to 12 characters as two integers that order as strcmp
// orders the names (unsigned bytes, a prefix first: the padding is zero).
struct NameKey {
    uint64_t first8 = 0;
    uint32_t last4 = 0;
    int32_t position = 0;
    bool same_name(const NameKey& other) const { return first8 == other.first8 && last4 == other.last4; }
    bool operator<(const NameKey& other) const {
        return first8 != other.first8 ? first8 < other.first8 : last4 < other.last4;
    }
};

NameKey key_of(int32_t position) {
    unsigned char bytes[12] = {};
    const char* name = name_at(position);
    for (size_t i = 0; i < sizeof bytes && name[i] != '\0'; ++i) bytes[i] = static_cast<unsigned char>(name[i]);
    NameKey key;
    for (int i = 0; i < 8; ++i) key.first8 = key.first8 << 8 | bytes[i];
    for (int i = 8; i < 12; ++i) key.last4 = key.last4 << 8 | bytes[i];
    key.position = position;
    return key;
}

// Each position's name as its rank among the distinct names, so that the
// sort compares integers and makes exactly the exchanges names would.
std::vector<int64_t> name_ranks() {
    std::vector<NameKey> keys(static_cast<size_t>(file_count));
    for (int32_t p = 0; p < file_count; ++p) keys[static_cast<size_t>(p)] = key_of(p);
    std::sort(keys.begin(), keys.end());
    std::vector<int64_t> ranks(keys.size());
    int64_t rank = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && !keys[i - 1].same_name(keys[i])) ++rank;
        ranks[static_cast<size_t>(keys[i].position)] = rank;
    }
    return ranks;
}

void list_position(int32_t position) {
    writable_file_at(FileIndex[position])->group = static_cast<uint32_t>(group_count);
    writable::DupList[writable::dup_count++] = position;
}

// Which file a position's record is: two names of one file (hard links)
// are one file, and never each other's duplicates.
struct Identity {
    uint64_t device = 0;
    uint64_t file_id = 0;
    int32_t position = 0;
    bool same_file(const Identity& other) const { return device == other.device && file_id == other.file_id; }
    bool operator<(const Identity& other) const {
        return std::tie(device, file_id, position) < std::tie(other.device, other.file_id, other.position);
    }
};

// The positions of a run of equal names that are different files, each
// file's first name, in the order of the run.
std::vector<int32_t> distinct_files(int32_t first, int32_t end, const std::array<uint64_t, 26>& devices) {
    std::vector<Identity> files;
    for (int32_t p = first; p < end; ++p) {
        const FileEntry* entry = file_at(FileIndex[p]);
        files.push_back({devices[static_cast<size_t>(drive_of(entry)) % devices.size()], entry->file_id.inode, p});
    }
    std::sort(files.begin(), files.end());
    files.erase(
        std::unique(files.begin(), files.end(), [](const Identity& a, const Identity& b) { return a.same_file(b); }),
        files.end());
    std::vector<int32_t> positions;
    for (const Identity& file : files) positions.push_back(file.position);
    std::sort(positions.begin(), positions.end());
    return positions;
}

void list_run(int32_t first, int32_t end, const std::array<uint64_t, 26>& devices) {
    const std::vector<int32_t> members = distinct_files(first, end, devices);
    if (members.size() < 2) return;
    ++writable::group_count;
    for (int32_t position : members) list_position(position);
    show_dup_count(dup_count);  // after the whole group: memory may run out in it
}

}  // namespace

void sort_by_name() {
    if (FileIndex == nullptr) return;
    std::vector<int64_t> ranks = name_ranks();
    gap_sort(ranks.data(), "Alphabetically sorting file list");
}

void identify_by_name() {
    writable::dup_count = 0;
    writable::list_by_content = 0;
    if (FileIndex == nullptr) return;
    show_status("Identifying name duplications");
    progress_open();
    writable::group_count = 0;
    set_work_total(file_count);
    set_work_done(0);
    writable::tagged_count = 0;
    clear_groups_and_tags();
    const std::array<uint64_t, 26> devices = devices_of_drives();
    for (int32_t i = 0; i + 1 < file_count;) {
        set_work_done(i);
        progress_update();
        if (abort_requested) break;
        int32_t end = i + 1;
        while (end < file_count && std::strcmp(name_at(end), name_at(i)) == 0) ++end;
        if (end - i >= 2) list_run(i, end, devices);
        i = end;
    }
    win_hide(progress_window);
}
