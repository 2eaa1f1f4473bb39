// Tests of the popups start from an empty table; the program itself never
// releases an entry.
#pragma once

#include "ui/popups.h"

inline void reset_popup_table() {
    popup_take_down_left();
    for (PopupWindow& entry : popup_table) {
        delete[] entry.saved_cells;
        delete[] entry.saved_bottom;
        delete[] entry.saved_right;
        entry = PopupWindow{};
    }
    popup_count = 0;
}
