// Frames and titles: how the ring of cells around a window's view looks.
#pragma once

#include <cstdint>

#include "platform/winkit/kit_state.h"

namespace plat {

// What one screen cell shows: a character and the palette slot it is drawn in.
struct ShownCell {
    uint8_t ch;
    uint8_t slot;
};

// The first edge cell (counted from 0, right of the left corner) that a title
// of that length takes on an edge of edge_cells cells.
int title_start(int edge_cells, int length, int position);
// The window's frame at a screen cell; false when the cell is not on its frame.
bool frame_look(const Window& window, int row, int col, ShownCell* shown);

}  // namespace plat
