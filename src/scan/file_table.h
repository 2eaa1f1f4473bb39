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
// Memory ran out: the box that says so (passed over by an unattended run,
// whose end tells it again) and memory_ran_out set.  Every operation that
// meets it ends there, keeping what it had done.
void report_out_of_memory();
// The same for the table or the index, which cannot grow: out_of_memory
// set too, which ends the walk.
void table_out_of_memory();
void table_reserve(int32_t bytes);
int32_t add_dir_entry(int32_t parent, const char* name);
void add_file_entry(int32_t dir, const void* find_data, DosFileId file_id);
void build_index();
