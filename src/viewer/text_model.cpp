// The block buffer and its table of display lines.
#include "viewer/text_model.h"

#include "core/driver_state.h"
#include "platform/dos.h"
#include "platform/video.h"

uint8_t* view_buffer = nullptr;
int view_handle = -1;
int64_t buffer_pos = 0;
uint16_t buffer_len = 0;
int16_t at_eof = 0;
LineEntry LineTable[LINE_TABLE_SIZE];
int16_t line_count = 0;
int16_t top_line = 0;
uint32_t line_number = 1;
int16_t left_col = 0;
uint16_t view_flags = SHOW_BIT_8;
int16_t tab_width = 8;
uint16_t view_segment = COLOR_TEXT_SEGMENT;

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;

// Bytes delivered, up to count; a failing read (or a critical error) ends
// the count at what came before it.
unsigned read_fully(uint8_t* buffer, unsigned count) {
    unsigned got = 0;
    while (got < count) {
        clear_critical_error();
        const int n = dos_read(view_handle, buffer + got, count - got);
        if (n <= 0 || critical_error) break;
        got += static_cast<unsigned>(n);
    }
    return got;
}

void add_entry(int16_t& count, unsigned start, unsigned end) {
    LineTable[count].start = static_cast<uint16_t>(start);
    LineTable[count].length = static_cast<uint16_t>(end - start);
    count += 1;
}

}  // namespace

void reset_view_state() {
    buffer_pos = 0;
    buffer_len = 0;
    at_eof = 0;
    line_count = 0;
    top_line = 0;
    line_number = 1;
    left_col = 0;
    view_flags = SHOW_BIT_8;
    tab_width = 8;
    view_segment = COLOR_TEXT_SEGMENT;
}

int16_t read_block() {
    const int64_t here = dos_seek(view_handle, 0, 1);
    if (here >= 0) buffer_pos = here;
    const unsigned got = read_fully(view_buffer, VIEW_BLOCK_BYTES);
    buffer_len = static_cast<uint16_t>(got);
    at_eof = got < VIEW_BLOCK_BYTES ? 1 : 0;
    line_count = build_line_table();
    return line_count;
}

int16_t load_block(int64_t pos) {
    clear_critical_error();
    if (dos_seek(view_handle, pos, 0) != pos || critical_error) {
        buffer_pos = pos;
        buffer_len = 0;
        at_eof = 1;
        line_count = build_line_table();
        return line_count;
    }
    return read_block();
}

// at_eof on entry says whether the read was short.  A short block ends in
// one more entry after its last line end, even an empty one; a full block
// leaves its unfinished last line to the next block.  When the table fills
// up, the block ends where the next line would start, and the rest of the
// file comes with a later block; a table that fills up exactly at the end
// of a short read holds the end of the file, with no empty line after it.
int16_t build_line_table() {
    const unsigned len = buffer_len;
    int16_t count = 0;
    unsigned start = 0;
    unsigned p = 0;
    while (p < len && count < LINE_TABLE_SIZE) {
        const uint8_t byte = view_buffer[p];
        p += 1;
        if (byte == CR || byte == LF) {
            add_entry(count, start, p - 1);
            if (byte == CR && p < len && view_buffer[p] == LF) p += 1;
            start = p;
        } else if (p - start >= LINE_PIECE_BYTES) {
            const unsigned cut = p / LINE_PIECE_BYTES * LINE_PIECE_BYTES;
            add_entry(count, start, cut);
            start = cut;
        }
    }
    if (count == LINE_TABLE_SIZE) {
        at_eof = at_eof && start == len ? 1 : 0;
        buffer_len = static_cast<uint16_t>(start);
    } else if (at_eof) {
        add_entry(count, start, len);
    }
    return count;
}

int16_t find_line(int32_t offset) {
    int16_t i = 0;
    while (i < line_count && LineTable[i].start < offset) ++i;
    if (i == line_count || LineTable[i].start > offset) --i;
    return i;
}
