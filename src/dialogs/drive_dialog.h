// F2: the available drives with their sizes; Space toggles which are scanned.
#pragma once

#include <cstdint>

// 1 after Enter, or after Esc once a drive was toggled; 0 after Esc alone.
int drive_dialog();
// The four list rows of drive_popup, from the drive listed at `top` on.
void drive_dialog_draw(int top, int bar, int col, int first_row);
