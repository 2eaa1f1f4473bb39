/*
 * Owns the pointers and counts of the scan's table, builds paths by following parent offsets
 * through its directory records, and releases everything on reset. Records are addressed by
 * offset, so they remain valid when the block moves, while pointers from dir_at or file_at do not.
 */
#include "core/file_table_state.h"

#include <cstdlib>
#include <cstring>

#include "core/file_table_writes.h"

namespace writable {

uint8_t* file_table;
int32_t table_capacity;
int32_t table_used;
int32_t table_free;
int32_t last_file;
int32_t table_capacity_limit;
int32_t* FileIndex;
int32_t* DupList;
int32_t dir_count, file_count, dup_count, group_count;

}  // namespace writable

// The cast keeps the reference on the pointer variable itself. Without it, the added const could
// bind it to a temporary copy that never sees a later allocation.
const uint8_t* const& file_table = const_cast<const uint8_t* const&>(writable::file_table);
const int32_t& table_capacity = writable::table_capacity;
const int32_t& table_used = writable::table_used;
const int32_t& table_free = writable::table_free;
const int32_t& last_file = writable::last_file;
const int32_t& table_capacity_limit = writable::table_capacity_limit;
const int32_t* const& FileIndex = const_cast<const int32_t* const&>(writable::FileIndex);
const int32_t* const& DupList = const_cast<const int32_t* const&>(writable::DupList);
const int32_t& dir_count = writable::dir_count;
const int32_t& file_count = writable::file_count;
const int32_t& dup_count = writable::dup_count;
const int32_t& group_count = writable::group_count;

void dir_path(char* buffer, int32_t dir) {
    // Filled from its end: strcat would scan the path again at every level.
    size_t length = 0;
    for (int32_t d = dir; d != 0; d = dir_at(d)->parent) length += std::strlen(dir_at(d)->name) + 1;
    buffer[length] = '\0';
    for (int32_t d = dir; d != 0; d = dir_at(d)->parent) {
        const DirEntry* entry = dir_at(d);
        const size_t name_length = std::strlen(entry->name);
        length -= name_length + 1;
        std::memcpy(buffer + length, entry->name, name_length);
        buffer[length + name_length] = '\\';
    }
}

void file_path(char* buffer, const FileEntry* entry) {
    dir_path(buffer, entry->dir);
    std::strcat(buffer, entry->name);
}

void reset_file_table_state() {
    // Freeing a null pointer does nothing, so this also works at start-up and when called twice.
    std::free(writable::file_table);
    std::free(writable::FileIndex);
    std::free(writable::DupList);
    writable::file_table = nullptr;
    writable::FileIndex = nullptr;
    writable::DupList = nullptr;
    writable::table_capacity = writable::table_used = writable::table_free = 0;
    writable::last_file = 0;
    // One step below the maximum, so adding TABLE_STEP to a capacity within the limit cannot
    // overflow 32 bits.
    writable::table_capacity_limit = INT32_MAX - TABLE_STEP;
    writable::dir_count = writable::file_count = writable::dup_count = writable::group_count = 0;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool file_table_state_started = (reset_file_table_state(), true);

}  // namespace
