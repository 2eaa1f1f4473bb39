#include "identify/name_identify.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "actions/tags.h"
#include "app/driver.h"
#include "identify/content_identify.h"
#include "identify/gap_sort.h"
#include "identify/progress.h"
#include "platform/winkit.h"
#include "scan/file_table.h"
#include "ui/main_screen.h"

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

void show_dup_count() { win_printf_at(scan_stats_window, 2, 13, 2, "%-6d", dup_count); }

void list_position(int32_t position) {
    file_at(FileIndex[position])->group = static_cast<uint32_t>(group_count);
    DupList[dup_count++] = position;
}

void clear_groups_and_tags() {
    for (int32_t i = 0; i < file_count; ++i) {
        FileEntry* entry = file_at(FileIndex[i]);
        entry->group = 0;
        entry->flags &= static_cast<uint16_t>(~FLAG_TAGGED);
    }
}

}  // namespace

void sort_by_name() {
    if (FileIndex == nullptr) return;
    std::vector<int64_t> ranks = name_ranks();
    gap_sort(ranks.data(), "Alphabetically sorting file list");
}

void identify_by_name() {
    dup_count = 0;
    list_by_content = 0;
    if (FileIndex == nullptr) return;
    show_status("Identifying name duplications");
    progress_open();
    group_count = 0;
    work_total = file_count;
    work_done = 0;
    tagged_count = 0;
    clear_groups_and_tags();
    for (int32_t i = 0, j = 1; j < file_count;) {
        work_done = i;
        progress_update();
        if (abort_requested) break;
        if (std::strcmp(name_at(i), name_at(j)) != 0) {
            ++i;
            ++j;
            continue;
        }
        ++group_count;
        list_position(i);
        do {
            list_position(j);
            ++j;
            show_dup_count();
        } while (j < file_count && std::strcmp(name_at(j), name_at(i)) == 0);
        i = j;
        j = i + 1;
    }
    win_hide(progress_window);
}
