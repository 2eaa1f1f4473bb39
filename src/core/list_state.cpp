/*
 * Keeps the list's position, mark and redraw flags as plain variables in namespace writable and
 * binds a const reference of the same name to each, so a reader sees every write at once but can
 * make none. The reset also runs once while the process starts.
 */
#include "core/list_state.h"

#include "core/list_state_writes.h"

namespace writable {

int32_t top_index;
int32_t cursor_row;
int32_t current_index;
int16_t hscroll;
int32_t marked_index;
int16_t redraw_bar;
int16_t rewrite_row;

}  // namespace writable

const int32_t& top_index = writable::top_index;
const int32_t& cursor_row = writable::cursor_row;
const int32_t& current_index = writable::current_index;
const int16_t& hscroll = writable::hscroll;
const int32_t& marked_index = writable::marked_index;
const int16_t& redraw_bar = writable::redraw_bar;
const int16_t& rewrite_row = writable::rewrite_row;

void reset_list_state() {
    writable::top_index = 0;
    writable::cursor_row = 0;
    writable::current_index = 0;
    writable::hscroll = 0;
    // 0 would mark the list's first entry, so "none" needs a value below every position.
    writable::marked_index = -1;
    writable::redraw_bar = 0;
    writable::rewrite_row = 0;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool list_state_started = (reset_list_state(), true);

}  // namespace
