// Moving through the file by one display line or one column.  A line move
// that reaches the edge of the block reads the block half a block further
// on or back, and finds the top line again in it by its file offset.
#include <algorithm>

#include "viewer/text_model.h"

namespace {

int64_t floor_to(int64_t value, int64_t unit) { return value < 0 ? 0 : value / unit * unit; }

int64_t top_line_start() { return buffer_pos + LineTable[top_line].start; }

// The display line of the loaded block that holds file offset `at`, or -1
// when the block's table does not reach that far.
int16_t line_at(int64_t at) {
    const int64_t offset = at - buffer_pos;
    if (offset < 0 || offset > VIEW_BLOCK_BYTES || line_count == 0) return -1;
    const int16_t i = find_line(static_cast<int32_t>(offset));
    const LineEntry& last = LineTable[line_count - 1];
    if (i == line_count - 1 && offset > last.start + last.length) return -1;
    return i;
}

// The block holds display line `top` and the 22 below it, or the file
// ends before them.
bool page_fits(int32_t top) { return at_eof || top + TEXT_ROWS <= line_count; }

// After a read that came short of the line looked for: the nearest line
// of what was read, so that every index stays inside the table.
void clamp_top_line(int32_t wanted) {
    top_line = static_cast<int16_t>(std::clamp<int32_t>(wanted, 0, std::max<int32_t>(line_count - 1, 0)));
}

// The block from the boundary at or below the top line, so the line after
// it comes into view with a whole page below.  When 1000 lines end before
// the middle of the block that boundary is the block's own start, and the
// block is read from the 256-byte boundary at or below the top line
// instead (the cuts of long lines stay where every block makes them).
int16_t reload_forward() {
    const int64_t top = top_line_start();
    const int64_t old_pos = buffer_pos;
    const int64_t starts[] = {floor_to(top, VIEW_BLOCK_STEP), floor_to(top, LINE_PIECE_BYTES)};
    int64_t tried = old_pos;
    for (int64_t pos : starts) {
        if (pos <= tried) continue;
        tried = pos;
        load_block(pos);
        const int16_t i = line_at(top);
        if (i >= 0 && i + 1 < line_count && page_fits(i + 1)) {
            top_line = static_cast<int16_t>(i + 1);
            line_number += 1;
            return MOVE_RELOADED;
        }
    }
    if (tried == old_pos) return MOVE_NONE;
    clamp_top_line(find_line(static_cast<int32_t>(std::min<int64_t>(top - buffer_pos, VIEW_BLOCK_BYTES))) + 1);
    line_number += 1;
    return MOVE_RELOADED;
}

// The block half a block back (or the file's first block), so the line
// before the top one comes into view, never as the block's first entry,
// which may be the tail of a line.  When that block's 1000 lines end before
// the top line, blocks starting nearer to it are tried, the last one close
// enough that its table must reach it with a whole page.
int16_t reload_backward() {
    const int64_t top = top_line_start();
    const int64_t old_pos = buffer_pos;
    const int64_t step = old_pos < VIEW_BLOCK_BYTES ? old_pos : VIEW_BLOCK_STEP;
    const int64_t starts[] = {old_pos - step, top - 3072, top - 1536, top - 768, top - 512};
    int64_t tried = -1;
    for (int64_t start : starts) {
        const int64_t pos = floor_to(start, LINE_PIECE_BYTES);
        if (pos <= tried || pos >= old_pos) continue;
        tried = pos;
        load_block(pos);
        const int16_t i = line_at(top);
        if (i - 1 >= (pos == 0 ? 0 : 1) && page_fits(i - 1)) {
            top_line = static_cast<int16_t>(i - 1);
            line_number -= 1;
            return MOVE_RELOADED;
        }
    }
    if (tried < 0) return MOVE_NONE;
    clamp_top_line(find_line(static_cast<int32_t>(std::min<int64_t>(top - buffer_pos, VIEW_BLOCK_BYTES))) - 1);
    if (line_number > 1) line_number -= 1;
    return MOVE_RELOADED;
}

int16_t step_down() {
    top_line += 1;
    line_number += 1;
    return MOVE_IN_BLOCK;
}

int16_t step_up() {
    top_line -= 1;
    line_number -= 1;
    return MOVE_IN_BLOCK;
}

}  // namespace

int16_t line_down() {
    if (line_count == 0) return MOVE_NONE;
    if (at_eof) return top_line < line_count - 1 ? step_down() : MOVE_NONE;
    if (top_line + TEXT_ROWS < line_count) return step_down();
    return reload_forward();
}

int16_t line_up() {
    if (buffer_pos == 0) return top_line > 0 ? step_up() : MOVE_NONE;
    if (top_line > 1) return step_up();
    return reload_backward();
}

void go_to_top() {
    load_block(0);
    line_number = 1;
    top_line = 0;
}

int16_t column_right() {
    if (left_col >= LEFT_COL_LIMIT) return 0;
    left_col += 1;
    return 1;
}

int16_t column_left() {
    if (left_col == 0) return 0;
    left_col -= 1;
    return 1;
}

void column_to_first() { left_col = 0; }
