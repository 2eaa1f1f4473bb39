/*
 * Keeps one marked list position, -1 for none, and compares that file with the one at
 * current_index. The mark is a position, not a record, so it goes stale when the list is
 * renumbered. A comparison checks for a mark, a different entry and equal recorded sizes before
 * opening either file, and reports the outcome on the status line.
 */
#include "actions/mark_compare.h"

#include <cstdio>

#include "actions/listed_entry.h"
#include "core/file_table_state.h"
#include "core/list_state_writes.h"
#include "identify/content_identify.h"
#include "platform/dos.h"
#include "platform/winkit.h"
#include "ui/list_window.h"
#include "ui/main_screen.h"

namespace {

void rest_marked_row() {
    // A mark scrolled off the page has no row to recolour.
    if (marked_index >= top_index && marked_index < top_index + LIST_ROWS) {
        recolor_list_row(marked_index - top_index, SLOT_ROW_AT_REST);
    }
}

FILE* open_listed(int32_t k) {
    char path[FULL_PATH_BYTES];
    listed_path(path, k);
    return dos_fopen_read_id(path, listed_file(k)->file_id);
}

}  // namespace

int16_t mark_toggle() {
    if (refuse_empty_list()) return 0;
    if (marked_index == -1) {
        writable::marked_index = current_index;
        return 1;
    }
    // Must come before the mark moves, since it finds the old row through marked_index.
    rest_marked_row();
    writable::marked_index = marked_index == current_index ? -1 : current_index;
    return 1;
}

void forget_mark() { writable::marked_index = -1; }

void clear_mark() {
    if (marked_index == -1) return;
    rest_marked_row();
    writable::marked_index = -1;
}

void compare_marked() {
    if (marked_index == -1) {
        show_status("No file has been marked for comparison");
        return;
    }
    if (marked_index == current_index) {
        show_status("Why compare a file to itself?");
        return;
    }
    // The sizes the scan recorded: a file that differs in size cannot be a copy.
    if (listed_file(marked_index)->size != listed_file(current_index)->size) {
        show_status("Files of different sizes cannot be the same");
        return;
    }
    FILE* marked = open_listed(marked_index);
    if (marked == nullptr) {
        show_status("Cannot open marked file.  Compare aborted");
        return;
    }
    FILE* other = open_listed(current_index);
    if (other == nullptr) {
        show_status("Cannot open file at cursor.  Compare aborted");
        // The marked file is already open here, so this early return has to close it.
        std::fclose(marked);
        return;
    }
    // Only 1 means identical; otherwise compare_status tells a failed comparison from a real
    // difference. First and second follow the argument order, so first is the marked file.
    if (compare_files(marked, other) == 1) {
        show_status("File contents are identical");
    } else if (compare_status == COMPARE_NO_MEMORY) {
        show_status("Need about 16k more memory");
    } else if (compare_status == COMPARE_FIRST_UNREADABLE) {
        show_status("Cannot read marked file.  Compare aborted");
    } else if (compare_status == COMPARE_SECOND_UNREADABLE) {
        show_status("Cannot read file at cursor.  Compare aborted");
    } else {
        show_status("Files are different");
    }
    std::fclose(marked);
    std::fclose(other);
}
