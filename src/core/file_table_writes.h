// The file table, writable, for its owners only: the scan, which makes the
// block, its records and the index; the identification, which orders the
// index and forms the groups and the list; the deletion, which takes
// entries out and sets the tags.  Each sees what it changes.
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_scan) && !defined(KOZ_LIBRARY_identify) && \
    !defined(KOZ_LIBRARY_actions) && !defined(KOZ_TEST_CODE)
#error "the scan, the identification and the deletion alone change the file table"
#endif

#include "core/file_table_state.h"

namespace writable {

#if !defined(KOZ_LIBRARY_identify) && !defined(KOZ_LIBRARY_actions)
// The block and its growth.
extern uint8_t* file_table;
extern int32_t table_capacity;
extern int32_t table_used;
extern int32_t table_free;
extern int32_t table_capacity_limit;
extern int32_t dir_count;
#endif
#ifndef KOZ_LIBRARY_identify
// The records of the files, newest first, and their number.
extern int32_t last_file;
extern int32_t file_count;
#endif
extern int32_t* FileIndex;
extern int32_t* DupList;
extern int32_t dup_count;
#ifndef KOZ_LIBRARY_actions
extern int32_t group_count;
#endif

}  // namespace writable

// The records, to change: the block itself is never const.
inline DirEntry* writable_dir_at(int32_t offset) { return const_cast<DirEntry*>(dir_at(offset)); }
inline FileEntry* writable_file_at(int32_t offset) { return const_cast<FileEntry*>(file_at(offset)); }
inline FileEntry* writable_listed_file(int32_t k) { return const_cast<FileEntry*>(listed_file(k)); }

// Every file ungrouped and untagged, as an identification begins.
inline void clear_groups_and_tags() {
    for (int32_t i = 0; i < file_count; ++i) {
        FileEntry* entry = writable_file_at(FileIndex[i]);
        entry->group = 0;
        entry->flags &= static_cast<uint16_t>(~(FLAG_TAGGED | FLAG_TAGGED_BY_RULE));
    }
}
