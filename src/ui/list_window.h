// The duplicate list window: one listed file per row, 14 rows at a time,
// with a cursor bar moved by the arrow, page, Home and End keys.  Rows that
// only change colour are recoloured in place; only rows whose text changed,
// or that a scroll blanked, are written again.
#pragma once

#include <cstdint>

#include "ui/palette.h"

constexpr int32_t LIST_ROWS = 14;   // rows of list_window
constexpr int LIST_ROW_WIDTH = 78;  // its columns, and every row's text
constexpr int16_t HSCROLL_LIMIT = 67;  // Right stops here

extern int32_t top_index;      // list position shown on row 0
extern int32_t cursor_row;     // row of the cursor bar, 0 .. 13
extern int32_t current_index;  // top_index + cursor_row, as the user saw it when the key was read
extern int16_t hscroll;        // first path character shown for paths longer than the column
extern int32_t marked_index;   // entry marked for comparison, -1 for none

// The key loop's flags: the bar must be drawn in the next pass, and the
// cursor row's text changed (path scrolled, tag changed) so recolouring
// it is not enough.
extern int16_t redraw_bar;
extern int16_t rewrite_row;

extern char row_text[160];

// The row of list position k (below dup_count) in row_text.  Lowers hscroll
// to the path's length less one when it is not below that length, whichever
// row is drawn.
const char* format_list_row(int32_t k);

// Up (READ_KEY_UP) or, for any other key, Down by one entry, scrolling the
// window by one row at its edges.  1 when the bar or the view moved.
int16_t list_line_move(uint16_t key);
// PgUp (READ_KEY_PGUP) or, for any other key, PgDn by 14 entries.  1 when
// the view moved.
int16_t list_page_move(uint16_t key);
// First and last entry.  1 when the view or the bar moved.
int16_t list_home();
int16_t list_end();
// 1 when the list is empty, after saying so in the message box; else 0.
// Every command that needs a listed file asks this first.
int16_t refuse_empty_list();
// Writes the visible rows at rest; rows below the last entry stay as they are.
void list_redraw_page();
// First step of every pass of the key loop: sets current_index and, when
// redraw_bar is set, draws the bar and clears both flags.
void draw_cursor_bar();
