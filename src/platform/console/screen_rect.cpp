// Copying rectangles of cells between the screen and a program's buffer.
#include <cstring>

#include "platform/console.h"
#include "platform/video.h"
#include "platform/video/video_state.h"

namespace {

// Both corners are 1-based and inclusive, so left == right is a valid one-column rectangle.
bool rectangle_on_screen(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= SCREEN_COLS && bottom <= SCREEN_ROWS && left <= right && top <= bottom;
}

size_t screen_offset(int left, int row) { return static_cast<size_t>((row - 1) * SCREEN_ROW_BYTES + (left - 1) * 2); }

}  // namespace

int con_gettext(int left, int top, int right, int bottom, void* cells) {
    // A bad rectangle is refused whole, never clipped, before any byte is copied.
    if (!cells || !rectangle_on_screen(left, top, right, bottom)) return 0;
    const size_t row_bytes = static_cast<size_t>(right - left + 1) * 2;
    auto* out = static_cast<uint8_t*>(cells);
    // The buffer holds the rows without gaps, so `out` advances by the rectangle's width while
    // screen_offset steps by whole screen rows. The caller must supply width * height * 2 bytes.
    for (int row = top; row <= bottom; ++row, out += row_bytes) {
        std::memcpy(out, plat::active_screen() + screen_offset(left, row), row_bytes);
    }
    return 1;
}

int con_puttext(int left, int top, int right, int bottom, const void* cells) {
    if (!cells || !rectangle_on_screen(left, top, right, bottom)) return 0;
    const size_t row_bytes = static_cast<size_t>(right - left + 1) * 2;
    const auto* in = static_cast<const uint8_t*>(cells);
    for (int row = top; row <= bottom; ++row, in += row_bytes) {
        std::memcpy(plat::active_screen() + screen_offset(left, row), in, row_bytes);
    }
    // Called once, after the last row is in place; a refused call does not reach it.
    video_memory_written();
    return 1;
}
