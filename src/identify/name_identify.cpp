#include "identify/name_identify.h"

#include <algorithm>
#include <cstring>
#include <numeric>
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

// Names compared as unsigned bytes, a prefix first.
bool name_less(const char* a, const char* b) {
    return std::strcmp(a, b) < 0;  // strcmp compares as unsigned char
}

// Each position's name as its rank among the distinct names, so that the
// sort compares integers and makes exactly the exchanges names would.
std::vector<int64_t> name_ranks() {
    std::vector<int32_t> order(static_cast<size_t>(file_count));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [](int32_t a, int32_t b) { return name_less(name_at(a), name_at(b)); });
    std::vector<int64_t> ranks(order.size());
    int64_t rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && std::strcmp(name_at(order[i - 1]), name_at(order[i])) != 0) ++rank;
        ranks[static_cast<size_t>(order[i])] = rank;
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
