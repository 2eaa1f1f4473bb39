// F1: the help text in its window, scrolled until Esc.
#pragma once

#include <cstdint>

void show_help();
// The text row on the view's first row after a key, from `top`, for a text
// of line_count lines.
int help_top_after(uint16_t key, int top, int line_count);
