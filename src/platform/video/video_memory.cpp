/*
 * Keeps both text screens and the BIOS cursor in static storage, so pointers to cells stay valid
 * while the program runs. runtime().mono selects the active screen at each call and the cursor
 * shape in video_reset, so it is set before the reset. Writers change cells directly, then
 * announce it through video_memory_written, which forwards to the video_shown hook.
 */
#include <array>
#include <cstring>

#include "platform/runtime/runtime.h"
#include "platform/video.h"
#include "platform/video/video_state.h"

namespace {

using Screen = std::array<uint8_t, SCREEN_BYTES>;

Screen& colour_screen() {
    static Screen cells;
    return cells;
}

Screen& mono_screen() {
    static Screen cells;
    return cells;
}

void blank(Screen& screen) {
    for (int i = 0; i < SCREEN_BYTES; i += 2) {
        screen[i] = ' ';
        screen[i + 1] = 0x07;
    }
}

}  // namespace

namespace plat {

// While this is null, announced writes have no effect beyond the memory itself.
void (*video_shown)() = nullptr;

}  // namespace plat

void video_memory_written() {
    if (plat::video_shown != nullptr) plat::video_shown();
}

uint8_t* video_memory(uint16_t segment) {
    if (segment == COLOR_TEXT_SEGMENT) return colour_screen().data();
    if (segment == MONO_TEXT_SEGMENT) return mono_screen().data();
    return nullptr;
}

namespace plat {

CursorState& cursor() {
    static CursorState state;
    return state;
}

uint16_t active_segment() { return runtime().mono ? MONO_TEXT_SEGMENT : COLOR_TEXT_SEGMENT; }

uint8_t* active_screen() { return video_memory(active_segment()); }

void video_reset() {
    blank(colour_screen());
    blank(mono_screen());
    CursorState fresh;
    if (runtime().mono) {  // the MDA's cursor sits on scan lines 11-12
        fresh.start_line = 11;
        fresh.end_line = 12;
    }
    cursor() = fresh;
}

}  // namespace plat
