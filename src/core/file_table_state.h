// The data of the table of one scan: a record for every directory walked
// and for every file that passed the mask, packed back to back in one
// growing block and addressed by 32-bit byte offsets from its start.
// After the scan, FileIndex holds one offset per file (reordered by
// identification) and DupList the FileIndex positions of the listed
// duplicates.  The scan's operations on it are in scan/file_table.h; here
// is what every layer reads: the records, the counts and the paths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

#pragma pack(push, 1)
struct DirEntry {
    int32_t parent;  // offset of the parent DirEntry; 0 for the top and drive records
    char name[13];   // "" top record, "C:" drive record, else the 8.3 name
};

struct FileEntry {
    int32_t dir;        // offset of the DirEntry that holds the file
    int32_t prev_file;  // the file added just before this one; 0 for the first
    uint32_t group;     // duplicate group from 1; 0 = in no group (32-bit: a big scan has more than 65535)
    uint16_t flags;     // bit 0 tagged, bits 1-5 drive number, bit 6 tagged by the last Alt-T
    DosFileId
        file_id;  // which file of its drive it was, as it was (dos_find_file_id): a name alone may come to mean another
    // The find data, as find-first reports it:
    uint8_t attrib;
    uint16_t time;
    uint16_t date;
    int64_t size;
    char name[13];
};
#pragma pack(pop)
static_assert(sizeof(DirEntry) == 17);
static_assert(sizeof(FileEntry) == 56);
static_assert(offsetof(FileEntry, attrib) + FIND_DATA_BYTES == sizeof(FileEntry));

constexpr int32_t DIR_ENTRY_BYTES = sizeof(DirEntry);
constexpr int32_t FILE_ENTRY_BYTES = sizeof(FileEntry);
constexpr int32_t TABLE_STEP = 16000;
constexpr uint16_t FLAG_TAGGED = 0x0001;
// The tag was set by the last Alt-T, which Alt-U takes back; set only with
// FLAG_TAGGED.
constexpr uint16_t FLAG_TAGGED_BY_RULE = 0x0040;

// What every layer reads.  The scan makes the block, its records and the
// index; the identification orders the index and forms the groups and the
// list; the deletion takes entries out and sets the tags: each through
// core/file_table_writes.h, which no other library may include.
extern const uint8_t* const& file_table;  // the block
extern const int32_t& table_capacity;     // bytes; grows by TABLE_STEP steps, a quarter at a time when large
extern const int32_t& table_used;         // bytes in use = offset of the next record
extern const int32_t& table_free;         // capacity minus use; briefly negative in a growth
extern const int32_t& last_file;          // newest FileEntry, 0 = none
// The most the block may grow to: offsets are 32-bit (tests lower it to
// run out of memory on purpose).
extern const int32_t& table_capacity_limit;

extern const int32_t* const& FileIndex;  // file_count offsets; nullptr when absent
extern const int32_t* const& DupList;    // FileIndex positions; room for file_count
extern const int32_t &dir_count, &file_count, &dup_count, &group_count;

inline const DirEntry* dir_at(int32_t offset) { return reinterpret_cast<const DirEntry*>(file_table + offset); }
inline const FileEntry* file_at(int32_t offset) { return reinterpret_cast<const FileEntry*>(file_table + offset); }
// The file shown on line k of the duplicate list.
inline const FileEntry* listed_file(int32_t k) { return file_at(FileIndex[DupList[k]]); }
// The group of the list's entry k.
inline uint32_t group_at(int32_t k) { return listed_file(k)->group; }
// Past the last entry of the group that starts at list position first.
inline int32_t group_end(int32_t first) {
    int32_t end = first + 1;
    while (end < dup_count && group_at(end) == group_at(first)) ++end;
    return end;
}
inline int drive_of(const FileEntry* entry) { return (entry->flags >> 1) & 0x1F; }

// The full path of a DirEntry: "C:\DOS\UTIL\" (at most 68 characters).
void dir_path(char* buffer, int32_t dir);
// The longest full path (80 characters) and its NUL.
constexpr int FULL_PATH_BYTES = 81;
// Its directory's path and its name: at most 80 characters.
void file_path(char* buffer, const FileEntry* entry);

// No block and no index (both released), every count 0: as before
// table_allocate.
void reset_file_table_state();
