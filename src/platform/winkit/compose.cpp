/*
 * Turns the stack of windows into screen cells by way of an owner map, which holds for each screen
 * cell the handle of the topmost window there, or 0 for the desktop. The painters pick cells by
 * owner and hand them to paint_cell, which looks up character and slot, maps the slot through the
 * palette and writes video memory. They trust the map as it stands, so a change to a window's
 * place, size, frame, visibility or stacking needs recompute_owners before painting.
 */
#include "platform/winkit/compose.h"

#include <algorithm>

#include "platform/terminal/terminal.h"

namespace plat {

namespace {

struct Area {
    int top, left, bottom, right;  // inclusive screen cells
};

constexpr Area kWholeScreen{0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1};

size_t map_index(int row, int col) { return static_cast<size_t>(row * SCREEN_COLS + col); }

Area view_area(const Window& window) {
    return {window.screen_row, window.screen_col, window.screen_row + window.view_rows - 1,
            window.screen_col + window.view_cols - 1};
}

// With a frame the area grows by one cell on each side: a view of 3 x 10 at (5, 5) covers rows 5-7
// and columns 5-14, its framed window rows 4-8 and columns 4-15.
Area window_area(const Window& window) {
    Area area = view_area(window);
    if (window.framed) area = {area.top - 1, area.left - 1, area.bottom + 1, area.right + 1};
    return area;
}

// An area wholly off the screen comes out with its start beyond its end, so the loops in
// for_each_cell visit nothing.
Area clip_to_screen(Area area) {
    return {std::max(area.top, 0), std::max(area.left, 0), std::min(area.bottom, SCREEN_ROWS - 1),
            std::min(area.right, SCREEN_COLS - 1)};
}

bool inside(const Area& area, int row, int col) {
    return row >= area.top && row <= area.bottom && col >= area.left && col <= area.right;
}

template <class Visit>
void for_each_cell(Area area, Visit visit) {
    area = clip_to_screen(area);
    for (int row = area.top; row <= area.bottom; ++row) {
        for (int col = area.left; col <= area.right; ++col) visit(row, col);
    }
}

bool on_screen(int row, int col) { return row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLS; }

// The cell must lie on the screen, since the map has no entries for others.
bool owns(int handle, int row, int col) { return kit().owner[map_index(row, col)] == handle; }

void write_cell(int row, int col, uint8_t ch, uint8_t attribute) {
    uint8_t* cell = active_screen() + row * SCREEN_ROW_BYTES + col * 2;
    cell[0] = ch;
    cell[1] = attribute;
}

}  // namespace

// Screen cells translate to virtual ones through the view's origin: with the view at screen row 5
// and origin row 2, screen row 6 shows virtual row 3.
bool window_look(const Window& window, int row, int col, ShownCell* shown) {
    if (inside(view_area(window), row, col)) {
        const KitCell& cell =
            window.cell(window.origin_row + row - window.screen_row, window.origin_col + col - window.screen_col);
        *shown = {cell.ch, cell.slot};
        return true;
    }
    return frame_look(window, row, col, shown);
}

// The order list runs from the bottom window to the top one, so a later window overwrites the
// owners beneath it. Each handle in the list must name an existing window and fit in a byte.
void recompute_owners() {
    Kit& k = kit();
    k.owner.fill(0);
    for (int handle : k.order) {
        const Window& window = *find_window(handle);
        if (!window.shown) continue;
        for_each_cell(window_area(window),
                      [&](int row, int col) { k.owner[map_index(row, col)] = static_cast<uint8_t>(handle); });
    }
}

void paint_cell(int row, int col) {
    const Kit& k = kit();
    const int handle = k.owner[map_index(row, col)];
    // The saved desktop has the layout of video memory, two bytes per cell.
    if (handle == 0) {
        const size_t offset = static_cast<size_t>(row * SCREEN_ROW_BYTES + col * 2);
        write_cell(row, col, k.desktop[offset], k.desktop[offset + 1]);
        return;
    }
    ShownCell shown{};
    if (window_look(*find_window(handle), row, col, &shown)) {
        // Slots count from 1 and the palette array from 0.
        write_cell(row, col, shown.ch, k.palette[static_cast<size_t>(shown.slot - 1)]);
    }
}

void paint_window_cell(int handle, int row, int col) {
    const Window& window = *find_window(handle);
    if (!window.shown) return;
    if (row < window.origin_row || row >= window.origin_row + window.view_rows) return;
    if (col < window.origin_col || col >= window.origin_col + window.view_cols) return;
    const int screen_row = window.screen_row + row - window.origin_row;
    const int screen_col = window.screen_col + col - window.origin_col;
    // The screen check must come first: a window may hang over the edge, and owns would then index
    // outside the map.
    if (on_screen(screen_row, screen_col) && owns(handle, screen_row, screen_col)) paint_cell(screen_row, screen_col);
}

void paint_view(int handle) {
    for_each_cell(view_area(*find_window(handle)), [&](int row, int col) {
        if (owns(handle, row, col)) paint_cell(row, col);
    });
}

void paint_frame(int handle) {
    const Window& window = *find_window(handle);
    const Area view = view_area(window);
    for_each_cell(window_area(window), [&](int row, int col) {
        if (!inside(view, row, col) && owns(handle, row, col)) paint_cell(row, col);
    });
}

void paint_owned(int handle) {
    for_each_cell(window_area(*find_window(handle)), [&](int row, int col) {
        if (owns(handle, row, col)) paint_cell(row, col);
    });
}

// The caller copies the map before recompute_owners. Cells that keep their owner are skipped even
// if their contents differ, so those need a separate paint call.
void paint_where_owner_changed(const OwnerMap& before) {
    const Kit& k = kit();
    for_each_cell(kWholeScreen, [&](int row, int col) {
        if (before[map_index(row, col)] != k.owner[map_index(row, col)]) paint_cell(row, col);
    });
}

// The slot comes from window_look, so frame lines and titles are redrawn as well as view cells.
void paint_slot(int slot) {
    const Kit& k = kit();
    for_each_cell(kWholeScreen, [&](int row, int col) {
        const int handle = k.owner[map_index(row, col)];
        ShownCell shown{};
        if (handle != 0 && window_look(*find_window(handle), row, col, &shown) && shown.slot == slot) {
            paint_cell(row, col);
        }
    });
}

// As a destructor this runs on every return path, error returns included, and after the painting
// is done.
ShowWhenDue::~ShowWhenDue() { screen_flush_if_due(); }

}  // namespace plat
