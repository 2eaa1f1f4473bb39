/*
 * Keeps the position, scroll and redraw flags of the duplicate list, with one reset for them.
 */
#include "core/list_state.h"

int32_t top_index;
int32_t cursor_row;
int32_t current_index;
int16_t hscroll;
int32_t marked_index;
int16_t redraw_bar;
int16_t rewrite_row;

void reset_list_state() {
    top_index = 0;
    cursor_row = 0;
    current_index = 0;
    hscroll = 0;
    // Position 0 is a real entry, so "none" has to be -1.
    marked_index = -1;
    redraw_bar = 0;
    rewrite_row = 0;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool list_state_started = (reset_list_state(), true);

}  // namespace
