// Composition of the shown windows into the video memory of the adapter in
// use.  Only the cells a change concerns are written, so cells that the
// program wrote straight into video memory elsewhere stay as they are.
#pragma once

#include "platform/winkit/frame.h"
#include "platform/winkit/kit_state.h"

namespace plat {

// The window's look at a screen cell (its view or its frame); false when
// the window does not cover that cell.
bool window_look(const Window& window, int row, int col, ShownCell* shown);

// Rebuilds the owner map from the shown windows in stacking order.
void recompute_owners();

// Writes one screen cell from its owner (or the desktop saved at start).
void paint_cell(int row, int col);
// Writes the virtual cell (row, col) of the window when it is in the view
// and the window is topmost there.
void paint_window_cell(int handle, int row, int col);
// Writes the cells the window is topmost at: its view, its frame, or both.
void paint_view(int handle);
void paint_frame(int handle);
void paint_owned(int handle);
// Writes every cell whose owner differs from the one in before.
void paint_where_owner_changed(const OwnerMap& before);
// Writes every cell that a window shows in that palette slot.
void paint_slot(int slot);

// Declared first in a call that paints: when it returns, the terminal is
// sent what changed if that is due, so a busy program is seen.
struct ShowWhenDue {
    ShowWhenDue() = default;
    ShowWhenDue(const ShowWhenDue&) = delete;
    ShowWhenDue& operator=(const ShowWhenDue&) = delete;
    ~ShowWhenDue();
};

}  // namespace plat
