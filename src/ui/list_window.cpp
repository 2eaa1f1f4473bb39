/*
 * Keeps the view of the list as two numbers, top_index for the entry on the first row and
 * cursor_row for the bar's row, whose sum is the entry under the bar. The move functions change
 * that pair, put rows back in their resting colours and return 1 when something moved, but they
 * leave the bar undrawn. draw_cursor_bar paints it later, and only if redraw_bar has been set by
 * then. State is read under its plain names and written through writable::.
 */
#include "ui/list_window.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/file_table_state.h"
#include "core/list_state_writes.h"
#include "platform/winkit.h"
#include "ui/byte_field.h"
#include "ui/keyboard.h"
#include "ui/main_screen.h"
#include "ui/popups.h"

namespace {

char row_text[160];  // the row format_list_row gives

// The format string in format_list_row repeats this 35, so the two have to change together.
constexpr int PATH_COLUMN_WIDTH = 35;
constexpr char TAG_MARK = '\x10';

// win_recolor_at changes as many cells as its text has characters.
constexpr auto blank_row = [] {
    // The braces zero the array and the loop stops one short of its end, so the last char stays
    // the terminating NUL.
    std::array<char, LIST_ROW_WIDTH + 1> row{};
    for (int i = 0; i < LIST_ROW_WIDTH; ++i) row[static_cast<size_t>(i)] = ' ';
    return row;
}();

int rest_slot(int32_t k) { return k == marked_index ? SLOT_MARKED_AT_REST : SLOT_ROW_AT_REST; }
int bar_slot(int32_t k) { return k == marked_index ? SLOT_BAR_ON_MARKED : SLOT_CURSOR_BAR; }

void write_row(int32_t row, int slot, int32_t k) { win_puts_at(list_window, row, 0, slot, format_list_row(k)); }

// DOS keeps years from 1980 to 2107; the row shows two digits, so 2100
// to 2107 show as 00 to 07 (the list file keeps all four).
int two_digit_year(uint16_t date) { return ((date >> 9) + 80) % 100; }

// Ten cells whatever the size: from 10,000,000,000 bytes on it shows in
// the Selected Disk panel's units.
constexpr int SIZE_CELLS = 10;

}  // namespace

void recolor_list_row(int32_t row, int slot) { win_recolor_at(list_window, row, 0, slot, blank_row.data()); }

const char* format_list_row(int32_t k) {
    const FileEntry* entry = listed_file(k);
    char path[81];
    dir_path(path, entry->dir);
    int length = static_cast<int>(std::strlen(path));
    // Keeps path + start inside the string: a 40-character path with hscroll at 67 lowers it to 39
    // and still shows one character.
    if (hscroll >= length) writable::hscroll = static_cast<int16_t>(length - 1);
    int start = length > PATH_COLUMN_WIDTH ? hscroll : 0;

    uint16_t date = entry->date;
    uint16_t time = entry->time;
    int hour = time >> 11;
    int minute = (time >> 5) & 0x3F;
    // Taken before the hour is reduced, so 13:42 (0x6D40) becomes 01:42p. Noon stays 12 with 'p',
    // and midnight shows as 00 with 'a'.
    char half = hour >= 12 ? 'p' : 'a';
    if (hour > 12) hour -= 12;

    char size[32];
    format_byte_field(size, entry->size, SIZE_CELLS, ByteAlign::right);

    // The fields add up to LIST_ROW_WIDTH for a name of up to 12 characters: 1 + 12 + 2 + 35 + 1 +
    // 10 + 1 + 8 + 1 + 6 + 1 = 78.
    std::snprintf(row_text, sizeof row_text, "%c%-12s  %-35.35s %s %02d-%02d-%02d %02d:%02d%c ",
                  (entry->flags & FLAG_TAGGED) ? TAG_MARK : ' ', entry->name, path + start, size, (date >> 5) & 0x0F,
                  date & 0x1F, two_digit_year(date), hour, minute, half);
    return row_text;
}

int16_t list_line_move(uint16_t key) {
    if (dup_count == 0) return 0;
    const int32_t old_top = top_index;
    const int32_t old_row = cursor_row;
    if (key == READ_KEY_UP) {
        if (cursor_row > 0) {
            writable::cursor_row -= 1;
        } else if (top_index > 0) {
            win_scroll_down(list_window, 1);
            writable::top_index -= 1;
        }
    } else {
        // The second test stops the bar on the last entry of a short list: with 5 entries it rests
        // at row 4, and the scroll branch fails too, as top_index is not below 5 - 14.
        if (cursor_row < LIST_ROWS - 1 && cursor_row < dup_count - 1) {
            writable::cursor_row += 1;
        } else if (top_index < dup_count - LIST_ROWS) {
            win_scroll_up(list_window, 1);
            writable::top_index += 1;
        }
    }
    if (top_index == old_top && cursor_row == old_row) return 0;

    // The row that carried the bar has moved with the contents after a scroll.
    const int32_t left = old_top + old_row;
    // Down from top 0, row 13 leaves entry 13, which now stands on row 13 - 1 = 12.
    const int32_t left_row = left - top_index;
    if (hscroll != 0) {
        // The scroll offset belongs to the cursor row: show this path from its start again.
        writable::hscroll = 0;
        // hscroll must already be 0 here, because the row's text is formatted with it.
        write_row(left_row, rest_slot(left), left);
    } else {
        recolor_list_row(left_row, rest_slot(left));
    }
    return 1;
}

int16_t list_page_move(uint16_t key) {
    if (dup_count == 0) return 0;
    const int32_t old_top = top_index;
    writable::top_index += key == READ_KEY_PGUP ? -LIST_ROWS : LIST_ROWS;
    // The order of the two limits matters. With 20 entries PgDn from 0 gives 14, cut to 6; with 5
    // entries this line gives -9, which the next one raises to 0.
    if (top_index > dup_count - LIST_ROWS) writable::top_index = dup_count - LIST_ROWS;
    if (top_index < 0) writable::top_index = 0;
    if (top_index == old_top) return 0;
    list_redraw_page();
    if (top_index + cursor_row >= dup_count) writable::cursor_row = dup_count - top_index - 1;
    return 1;
}

int16_t list_home() {
    if (dup_count == 0 || (top_index == 0 && cursor_row == 0)) return 0;
    list_redraw_from_home();
    return 1;
}

int16_t list_end() {
    if (dup_count == 0) return 0;
    const int32_t old_top = top_index;
    const int32_t old_row = cursor_row;
    writable::top_index = dup_count - LIST_ROWS;
    if (top_index < 0) writable::top_index = 0;
    // Assumes a full window, then the next line pulls the bar back: 20 entries end at top 6, row
    // 13, while 5 entries end at top 0, row 4.
    writable::cursor_row = LIST_ROWS - 1;
    if (top_index + cursor_row >= dup_count) writable::cursor_row = dup_count - top_index - 1;
    if (top_index == old_top && cursor_row == old_row) return 0;
    // Needed even if only the bar moved, since rewriting the rows at rest is what removes the old
    // bar.
    list_redraw_page();
    return 1;
}

int16_t refuse_empty_list() {
    if (dup_count != 0) return 0;
    message_box("No duplicate files in list.  Function cancelled.");
    return 1;
}

void list_redraw_page() {
    for (int32_t k = top_index; k < top_index + LIST_ROWS && k < dup_count; ++k) {
        write_row(k - top_index, rest_slot(k), k);
    }
}

void draw_cursor_bar() {
    // Set before the early return, so current_index follows the position even in a pass that draws
    // nothing.
    writable::current_index = top_index + cursor_row;
    if (!redraw_bar) return;
    writable::redraw_bar = 0;
    if (dup_count != 0) {
        const int slot = bar_slot(current_index);
        // A scroll may have blanked the first or last row.
        if (cursor_row > 0 && cursor_row < LIST_ROWS - 1 && !rewrite_row) {
            // Rows between the edges still hold their text after a one-row scroll, so a change of
            // colour is enough.
            recolor_list_row(cursor_row, slot);
        } else {
            write_row(cursor_row, slot, current_index);
        }
    }
    writable::rewrite_row = 0;
}

void list_window_start(int16_t draw_bar) {
    writable::top_index = 0;
    writable::cursor_row = 0;
    writable::rewrite_row = 0;
    writable::redraw_bar = draw_bar;
}

void list_path_from_start() { writable::hscroll = 0; }

void list_bar_changed(int16_t changed) { writable::redraw_bar = changed; }

void list_row_changed(int16_t changed) {
    // Both flags go together, because draw_cursor_bar returns on a clear redraw_bar without
    // looking at rewrite_row.
    writable::rewrite_row = changed;
    writable::redraw_bar = changed;
}

void list_scroll_path(int16_t step) {
    const auto moved = static_cast<int16_t>(hscroll + step);
    // A step past either end is dropped, leaving hscroll as it was. A shorter path stops sooner:
    // at 39 of 40 characters, Right sets 40 and format_list_row lowers it to 39 again.
    if (moved < 0 || moved > HSCROLL_LIMIT) return;
    writable::hscroll = moved;
    list_row_changed(1);
}

void list_redraw_from_home() {
    writable::top_index = 0;
    writable::cursor_row = 0;
    list_redraw_page();
}

void list_redraw_shortened() {
    // Clearing comes first because list_redraw_page leaves the rows below the last entry alone,
    // and removed entries would stay visible there.
    win_clear(list_window);
    if (top_index + LIST_ROWS > dup_count) writable::top_index = dup_count - LIST_ROWS;
    if (top_index < 0) writable::top_index = 0;
    list_redraw_page();
    if (top_index + cursor_row >= dup_count) writable::cursor_row = dup_count - top_index - 1;
    // An emptied list gives 0 - 0 - 1 = -1 above, so the bar's row returns to 0.
    if (cursor_row < 0) writable::cursor_row = 0;
}
