// The help text shown by F1: one line per row of the help window, at most
// 78 characters each, ended by a null entry.
#pragma once

#include <cstdint>

extern const char* const help_lines[];
extern int16_t help_line_count;
int16_t count_help_lines();
