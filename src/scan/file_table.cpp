#include "scan/file_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "ui/panel_fields.h"
#include "ui/popups.h"
#include "ui/progress.h"

namespace {

void release_index() {
    std::free(writable::FileIndex);
    std::free(writable::DupList);
    writable::FileIndex = nullptr;
    writable::DupList = nullptr;
}

// realloc grows the block in place when it can, and copies only when it
// must.  A large block grows by a quarter (in steps), not by one step: each
// growth of a block that size moves its pages (mremap), which stops every
// other thread touching memory (the walk's read-ahead) while the TLBs are
// flushed, and a million files took 3,500 of them.  Pages not yet written
// cost nothing; where a quarter more cannot be had, one step is tried.
int32_t grow_table() {
    const int32_t quarter = table_capacity / 4 / TABLE_STEP * TABLE_STEP;
    for (int32_t step : {quarter, TABLE_STEP}) {
        if (step < TABLE_STEP || table_capacity > table_capacity_limit - step) continue;
        void* grown = std::realloc(writable::file_table, static_cast<size_t>(table_capacity + step));
        if (grown == nullptr) continue;
        writable::file_table = static_cast<uint8_t*>(grown);
        writable::table_capacity += step;
        return step;
    }
    return 0;
}

}  // namespace

void report_out_of_memory() {
    note_memory_ran_out();
    try {
        message_box("Too little memory.  Execution terminated.");
    } catch (const std::bad_alloc&) {
        // no room for the box either: the end of the run still says so
    }
}

void table_out_of_memory() {
    report_out_of_memory();
    writable::out_of_memory = 1;
}

bool table_allocate() {
    writable::file_table = static_cast<uint8_t*>(std::calloc(TABLE_STEP, 1));
    if (file_table == nullptr) return false;
    writable::table_capacity = TABLE_STEP;
    return true;
}

void table_reset() {
    writable::table_free = table_capacity - DIR_ENTRY_BYTES;
    writable::dup_count = writable::file_count = writable::dir_count = 0;
    writable::last_file = 0;
    request_rescan();
    writable::out_of_memory = 0;
    release_index();
    DirEntry* top = writable_dir_at(0);
    top->parent = 0;
    top->name[0] = '\0';
    writable::table_used = DIR_ENTRY_BYTES;
    writable::dir_count = 1;
    show_dir_count(dir_count);
    show_file_count(file_count);
    show_dup_count(dup_count);
}

void table_reserve(int32_t bytes) {
    writable::table_free -= bytes;
    if (table_free >= 0) return;
    const int32_t grown = grow_table();
    if (grown == 0) {
        table_out_of_memory();
        return;
    }
    writable::table_free += grown;
}

int32_t add_dir_entry(int32_t parent, const char* name) {
    table_reserve(DIR_ENTRY_BYTES);
    if (out_of_memory) return 0;
    int32_t offset = table_used;
    DirEntry* entry = writable_dir_at(offset);
    entry->parent = parent;
    std::strncpy(entry->name, name, sizeof entry->name - 1);
    entry->name[sizeof entry->name - 1] = '\0';
    add_work_done(1);
    progress_update();
    writable::table_used += DIR_ENTRY_BYTES;
    writable::dir_count += 1;
    show_dir_count(dir_count);
    return offset;
}

void add_file_entry(int32_t dir, const void* find_data, DosFileId file_id) {
    table_reserve(FILE_ENTRY_BYTES);
    if (out_of_memory) return;
    int32_t offset = table_used;
    FileEntry* entry = writable_file_at(offset);
    entry->dir = dir;
    entry->group = 0;
    entry->flags = static_cast<uint16_t>((current_drive & 0x1F) << 1);
    entry->file_id = file_id;
    std::memcpy(&entry->attrib, find_data, FIND_DATA_BYTES);
    entry->prev_file = last_file;
    writable::last_file = offset;
    writable::file_count += 1;
    writable::table_used += FILE_ENTRY_BYTES;
    show_file_count(file_count);
}

void build_index() {
    if (file_count == 0) return;
    writable::FileIndex = static_cast<int32_t*>(std::calloc(static_cast<size_t>(file_count), sizeof(int32_t)));
    writable::DupList = static_cast<int32_t*>(std::calloc(static_cast<size_t>(file_count), sizeof(int32_t)));
    if (FileIndex == nullptr || DupList == nullptr) {
        release_index();
        table_out_of_memory();
        dos_chdir(start_directory);
        return;
    }
    int32_t position = 0;
    for (int32_t offset = last_file; offset != 0; offset = file_at(offset)->prev_file) {
        writable::FileIndex[position++] = offset;
    }
}
