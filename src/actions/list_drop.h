// Taking deleted files out of the scan's tables (FileIndex, DupList and the
// prev_file chain) and files left alone in their group out of the list.
// tagged_count follows every tagged entry that leaves the list.
#pragma once

#include <cstdint>

// List position k's file was just deleted: removes it, and the other member
// of its group too when that one is now alone (it stays in FileIndex).
void drop_deleted_entry(int32_t k);
// List position k's tagged file was just deleted: removes it alone and
// clears its tag.
void drop_tagged_entry(int32_t k);
// Removes every entry that stands alone in its group from the list; the
// files stay in FileIndex and on disk.
void drop_lone_entries();
