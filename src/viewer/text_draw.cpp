// The text area: 23 rows of 80 cells written straight into video memory.
#include <cstring>

#include "platform/video.h"
#include "viewer/text_model.h"

namespace {

constexpr uint8_t TAB = 0x09;

uint8_t shown_byte(uint8_t byte) { return (view_flags & SHOW_BIT_8) ? byte : static_cast<uint8_t>(byte & 0x7F); }

// The line's bytes from byte `left` on, as they are.
void fill_plain(const LineEntry& line, int left, uint8_t* row) {
    const uint8_t* bytes = view_buffer + line.start;
    for (int col = 0; col < TEXT_COLS && left + col < line.length; ++col) row[col] = shown_byte(bytes[left + col]);
}

// Columns `left` to left + 79 of the line with its tabs expanded; the walk
// counts columns from the line's start and stops once past the row.
void fill_expanded(const LineEntry& line, int left, uint8_t* row) {
    const uint8_t* bytes = view_buffer + line.start;
    const int end = left + TEXT_COLS;
    const int width = tab_width > 0 ? tab_width : 1;
    int col = 0;
    for (int i = 0; i < line.length && col < end; ++i) {
        const uint8_t byte = shown_byte(bytes[i]);
        if (byte == TAB) {
            col = (col + width) / width * width;
            continue;
        }
        if (col >= left) row[col - left] = byte;
        col += 1;
    }
}

}  // namespace

void set_tab_width(int16_t width) { tab_width = width; }

void draw_text(int16_t left, int16_t top) {
    uint8_t* cells = video_memory(view_segment) + SCREEN_ROW_BYTES;  // from screen row 1
    for (int r = 0; r < TEXT_ROWS; ++r, cells += SCREEN_ROW_BYTES) {
        uint8_t row[TEXT_COLS];
        std::memset(row, ' ', sizeof row);
        const int i = top + r;
        if (i >= 0 && i < line_count) {
            if (view_flags & TABS_NOT_EXPANDED) {
                fill_plain(LineTable[i], left, row);
            } else {
                fill_expanded(LineTable[i], left, row);
            }
        }
        for (int col = 0; col < TEXT_COLS; ++col) {
            cells[col * 2] = row[col];
            cells[col * 2 + 1] = TEXT_ATTR;
        }
    }
    video_memory_written();
}
