/*
 * Takes files out of three linked tables: a DupList entry is a position in FileIndex, and a
 * FileIndex entry is the offset of a record, which links to an older one through prev_file.
 * Closing a gap in FileIndex makes larger DupList values stale until they are renumbered. The
 * first two drops take a file from all three tables, while the last only compacts DupList.
 * tagged_count is lowered along with the entries.
 */
#include "actions/list_drop.h"

#include <cstring>

#include "actions/tags.h"
#include "core/file_table_state.h"
#include "core/file_table_writes.h"
#include "core/tag_state_writes.h"

namespace {

int32_t tagged_at(int32_t k) { return (listed_file(k)->flags & FLAG_TAGGED) ? 1 : 0; }

void remove_from_index(int32_t position) {
    // Lowered first, so file_count - position counts the entries behind the gap: removing position
    // 2 of 5 moves two.
    writable::file_count -= 1;
    std::memmove(writable::FileIndex + position, FileIndex + position + 1,
                 static_cast<size_t>(file_count - position) * sizeof *FileIndex);
}

void remove_from_list(int32_t k) {
    writable::dup_count -= 1;
    std::memmove(writable::DupList + k, DupList + k + 1, static_cast<size_t>(dup_count - k) * sizeof *DupList);
}

// The FileIndex positions after a removed one have moved down by one.
void renumber_list_after(int32_t position) {
    for (int32_t k = 0; k < dup_count; ++k) {
        if (DupList[k] > position) writable::DupList[k] -= 1;
    }
}

// The record that points at this one takes over its link; the newest
// record has none pointing at it, so last_file does.
void unlink_from_chain(int32_t offset) {
    const int32_t before = file_at(offset)->prev_file;
    if (last_file == offset) {
        writable::last_file = before;
        return;
    }
    for (int32_t newer = last_file; newer != 0; newer = file_at(newer)->prev_file) {
        FileEntry* entry = writable_file_at(newer);
        if (entry->prev_file == offset) {
            entry->prev_file = before;
            return;
        }
    }
}

}  // namespace

void drop_deleted_entry(int32_t k) {
    const int32_t position = DupList[k];
    const int32_t offset = FileIndex[position];
    const uint32_t group = group_at(k);
    int32_t others = 0;
    int32_t other = -1;
    // A group's members stand next to each other, so both scans stop at the first foreign entry.
    // other is used only when exactly one member remains.
    for (int32_t j = k - 1; j >= 0 && group_at(j) == group; --j, ++others) other = j;
    for (int32_t j = k + 1; j < dup_count && group_at(j) == group; ++j, ++others) other = j;
    const bool survivor_leaves = others == 1;
    const int32_t tags_leaving = tagged_at(k) + (survivor_leaves ? tagged_at(other) : 0);

    remove_from_index(position);
    unlink_from_chain(offset);
    // The higher list position goes first, so the lower one still names its entry: with k 3 and
    // other 4, removing 3 first would move other to 3.
    if (survivor_leaves && other > k) remove_from_list(other);
    remove_from_list(k);
    if (survivor_leaves && other < k) remove_from_list(other);
    renumber_list_after(position);
    writable::tagged_count -= tags_leaving;
}

void drop_tagged_entry(int32_t k) {
    const int32_t position = DupList[k];
    const int32_t offset = FileIndex[position];
    writable_file_at(offset)->flags &= ~FLAG_TAGGED;
    writable::tagged_count -= 1;
    remove_from_index(position);
    remove_from_list(k);
    renumber_list_after(position);
    unlink_from_chain(offset);
}

// Groups of 2, 1 and 3 entries leave five: the last group moves from positions 3-5 to 2-4.
void drop_lone_entries() {
    int32_t kept = 0;
    for (int32_t first = 0; first < dup_count;) {
        const int32_t end = group_end(first);
        if (end - first == 1) {
            writable::tagged_count -= tagged_at(first);
        } else {
            // Entries move only towards the front, over entries already looked at.
            for (int32_t j = first; j < end; ++j) writable::DupList[kept++] = DupList[j];
        }
        first = end;
    }
    writable::dup_count = kept;
}
