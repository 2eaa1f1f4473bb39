// The viewer's key loop.  Page and animated keys are served as a pending
// key repeated a number of times without reading the keyboard, redrawn once
// at the end or after every step; End repeats Down until the last line of
// the file is at the top, under a progress box the first time.  Esc stops
// End where it has got to: a file far larger than a block takes minutes.
#include <algorithm>

#include "ui/keyboard.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"
#include "viewer/text_model.h"
#include "viewer/viewer.h"

int16_t end_known = 0;
int64_t end_buffer_pos = 0;
uint32_t end_line_number = 1;
int16_t end_top_line = 0;

namespace {

constexpr uint16_t PAGE_LINES = 23;
constexpr uint16_t ANIMATED_LINES = 22;
constexpr uint16_t ANIMATED_COLUMNS = 40;
constexpr uint16_t UNTIL_DONE = 65535;   // End's repetition ends by itself
constexpr int16_t LAST_PAGE_LINES = 22;  // lines above the last one on the last page

// The progress box's bar: row 1, 30 columns from column 1.
constexpr int BAR_ROW = 1;
constexpr int64_t BAR_LENGTH = 30;
constexpr uint8_t PROGRESS_BAR_ATTR = 0x4D;  // light magenta on red
constexpr uint8_t BAR_CHAR = 0xC4;
constexpr uint8_t BAR_HEAD = 0xB4;

// The key loop's repetition: a pending key served repeat_count more times,
// and whether the screen is redrawn after each of them.
uint16_t pending_key = 0;
uint16_t repeat_count = 0;
int16_t redraw_each_step = 1;

// How a pass of the loop ends.
enum class PassEnd { leave, redraw, no_redraw };

void redraw() {
    draw_text(left_col, top_line);
    update_viewer_status();
}

void stop_repeating() {
    pending_key = 0;
    repeat_count = 0;
    redraw_each_step = 1;
}

PassEnd repeat(uint16_t key, uint16_t count, int16_t each_step) {
    pending_key = key;
    repeat_count = count;
    redraw_each_step = each_step;
    return PassEnd::no_redraw;
}

// The pending key while it lasts; at its end the one redraw a page key
// saved up, then the keyboard.
uint16_t next_key() {
    if (pending_key != 0) {
        if (repeat_count > 0) {
            repeat_count -= 1;
            return pending_key;
        }
        pending_key = 0;
        if (!redraw_each_step) {
            redraw();
            redraw_each_step = 1;
        }
    }
    return read_view_key();
}

PassEnd moved_if(bool moved) { return moved ? PassEnd::redraw : PassEnd::no_redraw; }

// 8, none, 4, 8, ...
void cycle_tab_width() {
    const int16_t doubled = static_cast<int16_t>((tab_width * 2) & 12);
    if (doubled == 0) {
        view_flags |= TABS_NOT_EXPANDED;
        tab_width = NO_TAB_EXPANSION;
    } else {
        set_tab_width(doubled);
        view_flags &= static_cast<uint16_t>(~TABS_NOT_EXPANDED);
    }
    flags_changed = 1;
}

void toggle_bit_8() {
    view_flags ^= SHOW_BIT_8;
    flags_changed = 1;
}

void show_key_help() {
    popup_show(viewer_help_popup);
    read_view_key();
    popup_hide(viewer_help_popup);
}

// How far into the file the block is.  The head stays inside the frame
// even when the file grew after it was opened.
void draw_progress() {
    const int64_t n = std::clamp<int64_t>(buffer_pos * BAR_LENGTH / view_length, 0, BAR_LENGTH - 1);
    for (int col = 1; col <= n; ++col) popup_put_cell(progress_popup, col, BAR_ROW, PROGRESS_BAR_ATTR, BAR_CHAR);
    popup_put_cell(progress_popup, static_cast<int>(n + 1), BAR_ROW, PROGRESS_BAR_ATTR, BAR_HEAD);
}

// From the last line at the top to the last page: 23 lines ending with it,
// or the whole file when it has fewer.  Only a block that begins too near
// the end of the file to hold the page needs the line moves' reloads.
void show_last_page() {
    const int16_t first_top = buffer_pos == 0 ? 0 : 1;
    if (top_line - LAST_PAGE_LINES >= first_top) {
        top_line -= LAST_PAGE_LINES;
        line_number -= LAST_PAGE_LINES;
    } else if (buffer_pos == 0) {
        line_number -= static_cast<uint32_t>(top_line);
        top_line = 0;
    } else {
        for (int i = 0; i < LAST_PAGE_LINES && line_up() != MOVE_NONE; ++i) {
        }
    }
}

void finish_end() {
    stop_repeating();
    show_last_page();
    if (end_known) return;
    end_known = 1;
    end_buffer_pos = buffer_pos;
    end_line_number = line_number;
    end_top_line = top_line;
    popup_hide(progress_popup);
}

// The saved last page at once.  Should a repetition reach this (the last
// page's block is then not the file's final one), it ends here too.
PassEnd restore_last_page() {
    load_block(end_buffer_pos);
    line_number = end_line_number;
    top_line = std::min<int16_t>(end_top_line, static_cast<int16_t>(std::max<int16_t>(line_count - 1, 0)));
    stop_repeating();
    return PassEnd::redraw;
}

// Esc, typed while End searches, ends the search with the page it reached;
// the last page stays unknown.  Other keys wait for the search's end.
PassEnd stop_end() {
    read_view_key();
    stop_repeating();
    popup_hide(progress_popup);
    return PassEnd::redraw;
}

PassEnd end_key() {
    if (end_known && buffer_pos != end_buffer_pos) return restore_last_page();
    if (pending_key == 0) {
        if (!end_known) popup_show(progress_popup);
        return repeat(VIEW_KEY_END, UNTIL_DONE, 0);
    }
    repeat_count = UNTIL_DONE;
    switch (line_down()) {
    case MOVE_IN_BLOCK: return PassEnd::no_redraw;
    case MOVE_RELOADED:
        if (peek_view_key() == VIEW_KEY_ESC) return stop_end();
        draw_progress();
        return PassEnd::no_redraw;
    default: finish_end(); return PassEnd::redraw;
    }
}

PassEnd serve_view_key(uint16_t key) {
    switch (key) {
    case VIEW_KEY_ESC: return PassEnd::leave;
    case 'T':
    case 't': cycle_tab_width(); break;
    case 'W':
    case 'w': toggle_bit_8(); break;
    case VIEW_KEY_F1: show_key_help(); break;
    case VIEW_KEY_HOME: go_to_top(); break;
    case VIEW_KEY_UP: return moved_if(line_up() != MOVE_NONE);
    case VIEW_KEY_DOWN: return moved_if(line_down() != MOVE_NONE);
    case VIEW_KEY_LEFT: return moved_if(column_left() != 0);
    case VIEW_KEY_RIGHT: return moved_if(column_right() != 0);
    case VIEW_KEY_CTRL_HOME: column_to_first(); break;
    case VIEW_KEY_PGUP: return repeat(VIEW_KEY_UP, PAGE_LINES, 0);
    case VIEW_KEY_PGDN: return repeat(VIEW_KEY_DOWN, PAGE_LINES, 0);
    case VIEW_KEY_CTRL_PGUP: return repeat(VIEW_KEY_UP, ANIMATED_LINES, 1);
    case VIEW_KEY_CTRL_PGDN: return repeat(VIEW_KEY_DOWN, ANIMATED_LINES, 1);
    case VIEW_KEY_CTRL_LEFT: return repeat(VIEW_KEY_LEFT, ANIMATED_COLUMNS, 1);
    case VIEW_KEY_CTRL_RIGHT: return repeat(VIEW_KEY_RIGHT, ANIMATED_COLUMNS, 1);
    case VIEW_KEY_END: return end_key();
    default: error_beep(); return PassEnd::no_redraw;
    }
    return PassEnd::redraw;
}

}  // namespace

void viewer_key_loop() {
    stop_repeating();
    for (;;) {
        const PassEnd end = serve_view_key(next_key());
        if (end == PassEnd::leave) return;
        if (end == PassEnd::redraw && (pending_key == 0 || redraw_each_step)) redraw();
    }
}
