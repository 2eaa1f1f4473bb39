// The main screen: background with key bars, title and status line, the
// three panels, the list window, and the hidden help and progress windows.
#pragma once

#include <cstdint>

extern int help_window, list_window, scan_stats_window, scan_style_window, selected_disk_window, progress_window;

void build_main_screen();
// A message centred on the status line (screen row 8); null or "" clears it.
void show_status(const char* text);
