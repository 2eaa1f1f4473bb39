// The viewer's status line numbers and the key line's flag fields, written
// through the console (coordinates counted from 1).
#include "platform/console.h"
#include "ui/palette.h"
#include "viewer/text_model.h"
#include "viewer/viewer.h"

namespace {

constexpr int STATUS_ROW = 1;
constexpr int KEY_ROW = 25;

const char* tab_field() {
    switch (tab_width) {
    case NO_TAB_EXPANSION: return "NoTabs";
    case 4: return "Tab 4 ";
    default: return "Tab 8 ";
    }
}

}  // namespace

void update_viewer_status() {
    con_textattr(VIEWER_BAR_ATTR);
    con_gotoxy(10, STATUS_ROW);
    con_cprintf("%-7lu", static_cast<unsigned long>(line_number));
    con_gotoxy(25, STATUS_ROW);
    con_cprintf("%-5u", static_cast<unsigned>(left_col + 1));
    if (!flags_changed) return;
    flags_changed = 0;
    con_gotoxy(2, KEY_ROW);
    con_cputs((view_flags & SHOW_BIT_8) ? "      " : "NoHigh");
    con_gotoxy(9, KEY_ROW);
    con_cputs(tab_field());
}
