// The parts of drawing video memory that need no terminal: what a cell
// shows, and which cells changed since they were last sent.
#pragma once

#include <array>
#include <cstdint>

#include "platform/terminal/cell_style.h"
#include "platform/video.h"

namespace plat {

struct RenderedCell {
    char32_t glyph = U' ';
    CellStyle style;
    bool operator==(const RenderedCell&) const = default;
};

// A video-memory cell as the terminal shows it: the character in Unicode
// (or its ASCII stand-in), a blank where the attribute hides it.
RenderedCell render_cell(uint8_t character, uint8_t attribute, ColourDepth depth, bool utf8);

// The cells last sent to the terminal.
class CellShadow {
public:
    // Everything counts as changed on the next update (a new or resized terminal).
    void invalidate() { valid_ = false; }

    // Calls draw(row, col, character, attribute) for each cell of the 80 x 25
    // screen that differs from what was sent before, and remembers it.
    // Returns how many cells were drawn.
    template <typename Draw>
    int update(const uint8_t* screen, Draw&& draw) {
        int drawn = 0;
        for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
            const uint8_t character = screen[2 * i];
            const uint8_t attribute = screen[2 * i + 1];
            const auto cell = static_cast<uint16_t>(character | (attribute << 8));
            if (valid_ && cells_[i] == cell) continue;
            cells_[i] = cell;
            draw(i / SCREEN_COLS, i % SCREEN_COLS, character, attribute);
            ++drawn;
        }
        valid_ = true;
        return drawn;
    }

private:
    std::array<uint16_t, SCREEN_ROWS * SCREEN_COLS> cells_{};
    bool valid_ = false;
};

}  // namespace plat
