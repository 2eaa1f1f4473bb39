// The viewer's text model: one 12288-byte block of the file, the table of
// its display lines, the moves by one line that slide the block along the
// file, and the drawing of the 23 text rows straight into video memory.
//
// A display line is a stretch of the block without line-end bytes: a line
// of the file, or a piece of a long one.  Lines of 256 bytes or more are cut
// at the multiples of 256 counted from the block's start.  Blocks start at
// multiples of 6144 (half a block).  Only where 1000 display lines fit in
// less than 6144 bytes (or a page of 23 would not fit the block) does a
// reload start nearer, at a multiple of 256, so that no line is skipped.
// Either way the cuts fall on the same file offsets in every block, and a
// display line has the same number whichever block shows it.
#pragma once

#include <cstdint>

constexpr unsigned VIEW_BLOCK_BYTES = 12288;
constexpr int64_t VIEW_BLOCK_STEP = 6144;  // blocks overlap by half
constexpr int64_t LINE_PIECE_BYTES = 256;  // long lines are cut at its multiples
constexpr int LINE_TABLE_SIZE = 1000;
constexpr int TEXT_ROWS = 23;  // screen rows 1 to 23
constexpr int TEXT_COLS = 80;
constexpr uint8_t TEXT_ATTR = 0x1E;  // yellow on blue
constexpr int16_t LEFT_COL_LIMIT = 1967;

// view_flags bits.
constexpr uint16_t SHOW_BIT_8 = 0x02;         // clear: bytes lose bit 8 (0x80)
constexpr uint16_t TABS_NOT_EXPANDED = 0x04;  // tabs show as character 9
constexpr int16_t NO_TAB_EXPANSION = 2;       // tab_width that goes with it

struct LineEntry {
    uint16_t start;   // offset in the block
    uint16_t length;  // without the line end
};

extern uint8_t* view_buffer;  // VIEW_BLOCK_BYTES, while the viewer runs
extern int view_handle;       // the file, opened for reading; -1 when none
extern int64_t buffer_pos;    // file offset of the block's first byte
extern uint16_t buffer_len;   // bytes of the block that the table covers
extern int16_t at_eof;        // the block holds the end of the file
extern LineEntry LineTable[LINE_TABLE_SIZE];
extern int16_t line_count;
extern int16_t top_line;      // display line on the top text row
extern uint32_t line_number;  // its number in the file, from 1
extern int16_t left_col;      // first text column shown, 0 to LEFT_COL_LIMIT
extern uint16_t view_flags;
extern int16_t tab_width;      // 8, 4, or NO_TAB_EXPANSION
extern uint16_t view_segment;  // text screen the rows are drawn into

// The values every opening starts from: nothing read, line 1, column 0,
// bytes shown whole, tabs every 8 columns, the colour screen.
void reset_view_state();

// Reads up to a block at the file's current position and builds the table;
// returns line_count.  A read that fails keeps the bytes it delivered.
int16_t read_block();
// Moves the file position to pos first; a failed seek reads nothing.
int16_t load_block(int64_t pos);
int16_t build_line_table();
// The display line holding a block offset; -1 for an offset below 0.
int16_t find_line(int32_t offset);

void set_tab_width(int16_t width);
// Fills the 23 text rows from display line `top`, column `left` on.
void draw_text(int16_t left, int16_t top);

// Results of the line moves.
constexpr int16_t MOVE_NONE = 0;  // at the top or the end of the file
constexpr int16_t MOVE_IN_BLOCK = 1;
constexpr int16_t MOVE_RELOADED = 2;  // another block had to be read

int16_t line_down();
int16_t line_up();
void go_to_top();  // the first block, line 1; the column stays

// 1 when the column moved, else 0.
int16_t column_right();
int16_t column_left();
void column_to_first();
