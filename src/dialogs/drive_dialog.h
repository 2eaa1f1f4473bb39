// F2: the available drives with their sizes; Space toggles which are scanned.
#pragma once

#include <cstdint>

extern int16_t listed_drives[26];  // drive numbers from entry 0; -1 where unused

// 1 after Enter, or after Esc once a drive was toggled; 0 after Esc alone.
int drive_dialog();
// The four list rows of drive_popup, from listed_drives entry top on.
void drive_dialog_draw(int top, int bar, int col, int first_row);
