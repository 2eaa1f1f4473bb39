// ALIAS mode: files are duplicates when they have the same size and the
// same bytes, whatever their names.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/identify_state.h"
#include "platform/dos.h"

// What the last compare_files found: 0 compared, 1 a file was missing,
// 2 the read buffers could not be had, 3 stopped (keep_going said no),
// 4 the first file could not be read, 5 the second.
extern int16_t compare_status;

constexpr int16_t COMPARE_DONE = 0;
constexpr int16_t COMPARE_MISSING = 1;
constexpr int16_t COMPARE_NO_MEMORY = 2;
constexpr int16_t COMPARE_STOPPED = 3;
constexpr int16_t COMPARE_FIRST_UNREADABLE = 4;
constexpr int16_t COMPARE_SECOND_UNREADABLE = 5;

// Two files opened "rb" and at their start: 1 when both hold the same bytes
// and end together, else 0.  Reads through the files' handles (512 bytes
// first, then 16000 at a time); a read that fails gives 0 with
// compare_status saying which file it was: neither equal nor different.
// The files stay open wherever the reading stopped.  keep_going
// (when given) is asked between two blocks: false stops the comparison,
// which then gives 0 with compare_status COMPARE_STOPPED.
int compare_files(FILE* a, FILE* b, bool (*keep_going)() = nullptr);
// The same comparison where only one file may be open at a time: each
// block of each file is read through an open of its own, as
// dos_open_read_id opens it.  1 equal, 0 different or two names of one
// file, -1 when memory was short, -2 when keep_going stopped it, -3 when
// file a could not be opened or read, -4 when file b could not.
int compare_in_turns(const char* path_a, DosFileId id_a, const char* path_b, DosFileId id_b,
                     bool (*keep_going)() = nullptr);

void sort_by_size();
void identify_by_content();
