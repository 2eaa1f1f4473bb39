// The duplicate list window: one listed file per row, 14 rows at a time,
// with a cursor bar moved by the arrow, page, Home and End keys.  Rows that
// only change colour are recoloured in place; only rows whose text changed,
// or that a scroll blanked, are written again.  The position it keeps
// (core/list_state.h) moves only here.
#pragma once

#include <cstdint>

#include "core/list_state.h"  // where the list stands
#include "ui/palette.h"

constexpr int32_t LIST_ROWS = 14;      // rows of list_window
constexpr int LIST_ROW_WIDTH = 78;     // its columns, and every row's text
constexpr int16_t HSCROLL_LIMIT = 67;  // Right stops here

// The row of list position k (below dup_count), in a buffer the next call
// writes over.  Lowers hscroll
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
// Gives window row `row` (0-based) the palette slot `slot`, its text kept.
void recolor_list_row(int32_t row, int slot);
// Writes the visible rows at rest; rows below the last entry stay as they are.
void list_redraw_page();
// First step of every pass of the key loop: sets current_index and, when
// redraw_bar is set, draws the bar and clears both flags.
void draw_cursor_bar();

// The first entry on the first row, the bar drawn in the next pass when
// draw_bar is 1.
void list_window_start(int16_t draw_bar);
// Paths show from their first character again.
void list_path_from_start();
// The bar moved or its colour changed (1): drawn in the next pass.
void list_bar_changed(int16_t changed);
// The cursor row's text changed (1): written again with the bar.
void list_row_changed(int16_t changed);
// Left (-1) or Right (+1): the bar's path scrolls, within 0 .. HSCROLL_LIMIT.
void list_scroll_path(int16_t step);
// The whole window written again from the first entry, the bar on it.
void list_redraw_from_home();
// After entries left the list: the view as far down as the shorter list
// allows, written again, the bar on an entry.
void list_redraw_shortened();
