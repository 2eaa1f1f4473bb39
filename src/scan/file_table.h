// The scan's operations on the table of one scan (its records and counts
// are in core/file_table_state.h): the block's allocation and growth,
// adding the records of the walk, and the index built after it.
#pragma once

#include <cstdint>

#include "core/file_table_state.h"

// Allocates the first block of TABLE_STEP zero bytes; false when that fails.
// The block grows in place when the allocator can extend it, else moves.
bool table_allocate();
void table_reset();
void table_reserve(int32_t bytes);
int32_t add_dir_entry(int32_t parent, const char* name);
void add_file_entry(int32_t dir, const void* find_data, DosFileId file_id);
void build_index();
