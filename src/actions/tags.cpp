/*
 * Flips or clears the tag bits of listed records, keeping tagged_count in step with the number of
 * listed entries tagged.
 */
#include "actions/tags.h"

#include "actions/listed_entry.h"
#include "core/file_table_state.h"
#include "core/file_table_writes.h"
#include "core/tag_state_writes.h"
#include "ui/list_window.h"
#include "ui/popups.h"

int16_t tag_toggle() {
    if (refuse_empty_list()) return 0;
    FileEntry* entry = writable_listed_file(current_index);
    entry->flags ^= FLAG_TAGGED;
    // Tagged again by hand, the tag is the user's: Alt-U leaves it.
    entry->flags &= ~FLAG_TAGGED_BY_RULE;
    // Read after the flip: a set bit means the entry has just been tagged.
    writable::tagged_count += (entry->flags & FLAG_TAGGED) ? 1 : -1;
    return 1;
}

int16_t untag_all() {
    if (refuse_empty_list()) return 0;
    if (tagged_count == 0) {
        message_box("No files have been tagged.  Function cancelled.");
        return 0;
    }
    // Both bits go together, so no rule mark outlives its tag.
    for (int32_t k = 0; k < dup_count; ++k) writable_listed_file(k)->flags &= ~(FLAG_TAGGED | FLAG_TAGGED_BY_RULE);
    writable::tagged_count = 0;
    list_redraw_page();
    return 1;
}
