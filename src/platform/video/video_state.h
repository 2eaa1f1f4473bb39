// Video memory and the hardware cursor, as the rest of the platform sees them.
#pragma once

#include <cstdint>

namespace plat {

// The BIOS cursor: position (0-based) and shape.  A start line with bit 5
// set (0x20) hides it.
struct CursorState {
    int row = 0;
    int col = 0;
    uint8_t start_line = 6;
    uint8_t end_line = 7;
};

CursorState& cursor();
inline bool cursor_visible() { return (cursor().start_line & 0x20) == 0; }

// The screen of the adapter in use: colour or monochrome video memory.
uint8_t* active_screen();
uint16_t active_segment();

// What shows video memory (the terminal, while the kit runs), told of each
// write to it the program reports; nullptr when nothing does.
extern void (*video_shown)();

// Both screens blank (0x0720), cursor at (0,0), default shape.
void video_reset();

}  // namespace plat
