/*
 * Works out what the ring of cells around a window's view shows, and sets its frame and titles.
 * frame_look answers for one screen cell at a time and leaves the top and bottom edges to
 * edge_look, which lays the title over the line. Frames and titles are kept apart from the
 * window's virtual cells, and the setters repaint only a shown window.
 */
#include "platform/winkit/frame.h"

#include <algorithm>
#include <cstring>

#include "platform/winkit.h"
#include "platform/winkit/compose.h"

namespace plat {

int title_start(int edge_cells, int length, int position) {
    switch (position) {
    // An edge of 20 cells and a title of 7 give 6, the odd cell falling on the right. A title
    // longer than the edge starts at 0.
    case WIN_TITLE_CENTRE: return std::max(0, (edge_cells - length) / 2);
    case WIN_TITLE_LEFT: return 1;
    // With 20 cells and a length of 6 the start is 13, so the title ends at 18 and cell 19 stays
    // line.
    case WIN_TITLE_RIGHT: return std::max(0, edge_cells - length - 1);
    default: return position;
    }
}

namespace {

// An edge cell: a title character where the title lies, else the line.
ShownCell edge_look(const Window& window, const Title& title, int index) {
    const int length = static_cast<int>(title.text.size());
    const int start = title_start(window.view_cols, length, title.position);
    // An empty title matches no index, and one that is too long is cut because index stays below
    // view_cols.
    if (index >= start && index < start + length) {
        return {static_cast<uint8_t>(title.text[static_cast<size_t>(index - start)]), title.slot};
    }
    return {window.frame[kHorizontal], window.frame_slot};
}

}  // namespace

bool frame_look(const Window& window, int row, int col, ShownCell* shown) {
    if (!window.framed) return false;
    // A 3 x 10 view at (5, 5) has its ring on rows 4 and 8 and columns 4 and 15.
    const int top = window.screen_row - 1;
    const int bottom = window.screen_row + window.view_rows;
    const int left = window.screen_col - 1;
    const int right = window.screen_col + window.view_cols;
    if (row < top || row > bottom || col < left || col > right) return false;
    const bool on_side = col == left || col == right;
    // Cells inside the ring belong to the view.
    if (row != top && row != bottom && !on_side) return false;

    auto line = [&](FrameChar which) { return ShownCell{window.frame[which], window.frame_slot}; };
    if (row == top) {
        if (col == left) *shown = line(kTopLeft);
        else if (col == right) *shown = line(kTopRight);
        else *shown = edge_look(window, window.top_title, col - window.screen_col);
    } else if (row == bottom) {
        if (col == left) *shown = line(kBottomLeft);
        else if (col == right) *shown = line(kBottomRight);
        else *shown = edge_look(window, window.bottom_title, col - window.screen_col);
    } else {
        *shown = line(kVertical);
    }
    return true;
}

}  // namespace plat

int win_set_border(int window, int slot, const char* frame_chars) {
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    const int resolved = plat::resolve_slot(w, slot);
    // Longer strings are accepted, but only the first six characters are used.
    if (!resolved || !frame_chars || std::strlen(frame_chars) < plat::kFrameChars) return WIN_ERR_ARGUMENT;
    // Copied before recompute_owners rebuilds the map, to find the cells that change hands.
    const plat::OwnerMap before = plat::kit().owner;
    w->framed = true;
    w->frame_slot = static_cast<uint8_t>(resolved);
    for (int i = 0; i < plat::kFrameChars; ++i) w->frame[static_cast<size_t>(i)] = static_cast<uint8_t>(frame_chars[i]);
    if (w->shown) {
        plat::recompute_owners();
        plat::paint_where_owner_changed(before);
        // Needed when an existing frame is replaced: its cells keep their owner, so the call above
        // skips them.
        plat::paint_frame(window);
    }
    return 0;
}

int win_set_title(int window, int side, int position, int slot, const char* text) {
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    const int resolved = plat::resolve_slot(w, slot);
    const bool known_side = side == WIN_TITLE_TOP || side == WIN_TITLE_BOTTOM;
    if (!resolved || !known_side || !text || position < WIN_TITLE_CENTRE) return WIN_ERR_ARGUMENT;
    plat::Title& title = side == WIN_TITLE_TOP ? w->top_title : w->bottom_title;
    title = {text, position, static_cast<uint8_t>(resolved)};
    // A title changes no cell's owner, so repainting the frame is enough.
    if (w->shown) plat::paint_frame(window);
    return 0;
}
