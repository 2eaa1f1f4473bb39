// ALIAS mode: files are duplicates when they have the same size and the
// same bytes, whatever their names.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/identify_state.h"

// What the last compare_files found: 0 compared, 1 a file was missing,
// 2 the read buffers could not be had.
extern int16_t compare_status;

constexpr int16_t COMPARE_DONE = 0;
constexpr int16_t COMPARE_MISSING = 1;
constexpr int16_t COMPARE_NO_MEMORY = 2;

// Two files opened "rb" and at their start: 1 when both hold the same bytes
// and end together, else 0.  Reads through the files' handles (512 bytes
// first, then 16000 at a time); a read that fails is never taken for
// equality.  The files stay open wherever the reading stopped.
int compare_files(FILE* a, FILE* b);
// The same comparison of two handles at their start, touching nothing
// shared: 1 equal, 0 different, -1 when the buffers could not be had.
int compare_handles(int a, int b);

void sort_by_size();
void identify_by_content();
