/*
 * Shows the help window and scrolls it by key until Esc; the new position is computed apart from
 * the window, so it can be tested without a screen.
 */
#include "ui/help_screen.h"

#include <algorithm>

#include "platform/winkit.h"
#include "ui/help_text.h"
#include "ui/keyboard.h"
#include "ui/main_screen.h"

namespace {

constexpr int view_rows = 23;

}  // namespace

int help_top_after(uint16_t key, int top, int line_count) {
    // The last page stays full: 100 lines give 77. A text shorter than the view gives 0 and cannot
    // scroll.
    const int last_top = std::max(line_count - view_rows, 0);
    switch (key) {
    case READ_KEY_UP: return top > 0 ? top - 1 : top;
    case READ_KEY_DOWN: return top < last_top ? top + 1 : top;
    case READ_KEY_PGUP: return std::max(top - view_rows, 0);
    case READ_KEY_PGDN: return std::min(top + view_rows, last_top);
    case READ_KEY_HOME: return 0;
    case READ_KEY_END: return last_top;
    default: return top;  // every other key is ignored, silently
    }
}

void show_help() {
    int top = 0;
    // Puts the window at the row `top` starts from, before it is shown.
    win_scroll_view_to(help_window, 0, 0);
    win_show(help_window, 1, 0);
    for (uint16_t key = read_key(); key != READ_KEY_ESC; key = read_key()) {
        int moved = help_top_after(key, top, help_line_count);
        if (moved != top) win_scroll_view_to(help_window, moved, 0);
        top = moved;
    }
    win_hide(help_window);
}
