#include "actions/delete.h"

#include <cstdio>

#include "actions/delete_checks.h"
#include "actions/list_drop.h"
#include "actions/listed_entry.h"
#include "actions/mark_compare.h"
#include "core/file_table_state.h"
#include "platform/winkit.h"
#include "ui/keyboard.h"
#include "ui/list_window.h"
#include "ui/main_screen.h"
#include "ui/popups.h"

namespace {

bool answered_yes(uint16_t key) { return key == 'y' || key == 'Y'; }

bool tagged(int32_t k) { return (listed_file(k)->flags & FLAG_TAGGED) != 0; }

enum class Outcome { deleted, kept_last_copy, not_deleted };

// Failures are silent here: the entry stays tagged and listed.
Outcome delete_tagged_file(int32_t k) {
    char path[FULL_PATH_BYTES];
    listed_path(path, k);
    if (last_copy_of_content(k)) return Outcome::kept_last_copy;
    if (!unchanged_since_scan(path, listed_file(k))) return Outcome::not_deleted;
    return delete_file(path, listed_file(k)) != 0 ? Outcome::deleted : Outcome::not_deleted;
}

// Entries before k have been passed over, and deleting later ones never
// makes them deletable, so going on from k deletes exactly what starting
// again from the top after every deletion would.  Gives how many were kept
// as the last copy of their contents.
int32_t delete_pass() {
    int32_t kept = 0;
    for (int32_t k = 0; k < dup_count;) {
        const Outcome outcome = tagged(k) ? delete_tagged_file(k) : Outcome::not_deleted;
        if (outcome == Outcome::deleted) {
            drop_tagged_entry(k);  // the next entry moves up to k
            continue;
        }
        kept += outcome == Outcome::kept_last_copy ? 1 : 0;
        ++k;
    }
    return kept;
}

// A tagged file left because no other copy of its contents is left is not
// left silently: the user tagged it.
void tell_kept(int32_t kept) {
    if (kept == 0) return;
    char text[64];
    std::snprintf(text, sizeof text,
                  kept == 1 ? "1 tagged file kept: the last copy of its contents."
                            : "%d tagged files kept: the last copies of their contents.",
                  static_cast<int>(kept));
    message_box(text);
}

}  // namespace

int16_t delete_tagged() {
    show_status("Delete all tagged files ? ");
    const uint16_t key = read_key();
    show_status("");
    if (!answered_yes(key)) return 0;
    clear_mark();
    const int32_t kept = delete_pass();
    drop_lone_entries();
    win_clear(list_window);
    tell_kept(kept);
    return 1;
}

int16_t delete_at_cursor() {
    clear_mark();
    char path[FULL_PATH_BYTES];
    listed_path(path, current_index);
    if (!file_exists(path, listed_file(current_index))) {
        show_status("File does not exist");
        return 0;
    }
    if (!file_writable(path)) {
        show_status("File is write protected");
        return 0;
    }
    if (last_copy_of_content(current_index)) {
        show_status("No other copy is left.  Not deleted");
        return 0;
    }
    show_status("Delete this file ?");
    if (!answered_yes(read_key())) {
        show_status("Delete request cancelled");
        return 0;
    }
    // The other copies may have changed while the question was up.
    if (last_copy_of_content(current_index)) {
        show_status("No other copy is left.  Not deleted");
        return 0;
    }
    if (!unchanged_since_scan(path, listed_file(current_index))) {
        show_status("File has changed since the scan.  Not deleted");
        return 0;
    }
    if (!delete_file(path, listed_file(current_index))) {
        show_status("File delete request failed");
        return 0;
    }
    show_status("File deleted");
    drop_deleted_entry(current_index);
    list_redraw_shortened();
    return 1;
}
