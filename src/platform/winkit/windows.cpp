// Creating windows, placing them and their views, and the stacking order.
#include <algorithm>
#include <cstdlib>

#include "platform/winkit/compose.h"
#include "platform/winkit/kit_state.h"

namespace {

// Applies a change of the window's place or size on screen and recomposes
// what it covered before and what it covers now.
template <class Change>
void move_on_screen(int handle, plat::Window& window, Change change) {
    // A copy, not a reference: recompute_owners changes the kit's map, and the old one is needed
    // afterwards to find the cells whose owner changed.
    const plat::OwnerMap before = plat::kit().owner;
    change();
    // A hidden window owns nothing on screen, so it only takes the new values, which count once it
    // is shown.
    if (!window.shown) return;
    plat::recompute_owners();
    plat::paint_where_owner_changed(before);
    // Cells the window owned both before and after show no change of owner, but after a move they
    // hold other parts of its contents, so all it owns is painted again.
    plat::paint_owned(handle);
}

bool placement_valid(int row, int col) {
    return std::abs(row) <= plat::kMaxPlacement && std::abs(col) <= plat::kMaxPlacement;
}

}  // namespace

int win_create(int rows, int cols, int slot, int flags) {
    plat::Kit& k = plat::kit();
    if (!k.started) return WIN_ERR_STATE;
    // A result of 0 means the slot was refused, and it is reported as a bad argument below.
    const int resolved = plat::resolve_slot(nullptr, slot);
    if (rows < 1 || rows > plat::kMaxWindowRows || cols < 1 || cols > plat::kMaxWindowCols || !resolved || flags != 0) {
        return WIN_ERR_ARGUMENT;
    }
    if (static_cast<int>(k.windows.size()) >= k.max_windows) return WIN_ERR_STATE;

    plat::Window window;
    // The view starts as the whole window; win_set_view can make it smaller later.
    window.rows = window.view_rows = rows;
    window.cols = window.view_cols = cols;
    window.slot = static_cast<uint8_t>(resolved);
    window.cells.assign(static_cast<size_t>(rows * cols), {k.fill_char, window.slot});
    k.windows.push_back(std::move(window));
    // A handle is the window's index plus one, taken after the push: the first window gets 1, and
    // 0 is never a handle.
    const int handle = static_cast<int>(k.windows.size());
    k.order.push_back(handle);
    return handle;
}

int win_locate(int window, int row, int col) {
    // Declared first so that its destructor runs last, after the painting and on the error returns
    // as well.
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    if (!placement_valid(row, col)) return WIN_ERR_ARGUMENT;
    move_on_screen(window, *w, [&] {
        w->screen_row = row;
        w->screen_col = col;
    });
    return 0;
}

int win_set_view(int window, int rows, int cols, int origin_row, int origin_col) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    const bool size_fits = rows >= 1 && rows <= w->rows && cols >= 1 && cols <= w->cols;
    // The view must lie wholly inside the window: with 25 rows and a view of 10, origin_row may be
    // 0 to 15. The size is tested first, so the differences cannot be negative.
    if (!size_fits || origin_row < 0 || origin_row > w->rows - rows || origin_col < 0 || origin_col > w->cols - cols) {
        return WIN_ERR_ARGUMENT;
    }
    move_on_screen(window, *w, [&] {
        w->view_rows = rows;
        w->view_cols = cols;
        w->origin_row = origin_row;
        w->origin_col = origin_col;
    });
    return 0;
}

int win_scroll_view_to(int window, int row, int col) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    // Unlike win_set_view, a position out of range is moved to the nearest valid one: with 25 rows
    // and a view of 10, row 40 becomes 15 and row -3 becomes 0. std::clamp needs an upper bound of
    // at least 0, which holds because a view is never larger than its window.
    w->origin_row = std::clamp(row, 0, w->rows - w->view_rows);
    w->origin_col = std::clamp(col, 0, w->cols - w->view_cols);
    // Scrolling changes neither place nor size, so the owner map stays valid and is not
    // recomputed.
    if (w->shown) plat::paint_view(window);
    return 0;
}

// on_top 0 shows the window at its old place in the stack (new windows
// start on top of it); shown again on top, a window is drawn anew.
int win_show(int window, int on_top, int flags) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    if (flags != 0 || (on_top != 0 && on_top != 1)) return WIN_ERR_ARGUMENT;
    if (w->shown && !on_top) return 0;
    std::vector<int>& order = plat::kit().order;
    if (on_top) {
        // The find must succeed, as erasing end() is undefined. It does because win_create enters
        // each handle and this function puts it back at the end, which is the top.
        order.erase(std::find(order.begin(), order.end(), window));
        order.push_back(window);
    }
    w->shown = true;
    // Has to precede paint_owned, which relies on the new map. No old map is compared, since
    // showing or raising a window only takes cells from others and uncovers nothing.
    plat::recompute_owners();
    plat::paint_owned(window);
    return 0;
}

int win_hide(int window) {
    const plat::ShowWhenDue shown;
    plat::Window* w = nullptr;
    if (int err = plat::check_window(window, &w)) return err;
    if (!w->shown) return 0;
    const plat::OwnerMap before = plat::kit().owner;
    // The handle keeps its position in the order, which is how win_show with on_top 0 finds the
    // old place again.
    w->shown = false;
    plat::recompute_owners();
    plat::paint_where_owner_changed(before);
    return 0;
}
