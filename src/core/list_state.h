// Where the duplicate list stands: its window's first entry and cursor
// bar, the path scroll, the marked entry, and the key loop's flags for the
// bar.  Every library reads it here; the list window (ui/list_window.h)
// moves it and the mark commands (actions/mark_compare.h) mark, through
// core/list_state_writes.h.
#pragma once

#include <cstdint>

extern const int32_t& top_index;      // list position shown on row 0
extern const int32_t& cursor_row;     // row of the cursor bar, 0 .. 13
extern const int32_t& current_index;  // top_index + cursor_row, as the user saw it when the key was read
extern const int16_t& hscroll;        // first path character shown for paths longer than the column
extern const int32_t& marked_index;   // entry marked for comparison, -1 for none

// The key loop's flags: the bar must be drawn in the next pass, and the
// cursor row's text changed (path scrolled, tag changed) so recolouring
// it is not enough.
extern const int16_t& redraw_bar;
extern const int16_t& rewrite_row;

// The first entry on the first row under the bar, nothing marked.
void reset_list_state();
