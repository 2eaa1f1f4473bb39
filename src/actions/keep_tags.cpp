/*
 * Tags all but one copy in each group by a chosen rule, and takes those tags back on request.
 * FLAG_TAGGED_BY_RULE beside FLAG_TAGGED sets the rule's tags apart from those that were there
 * before, which neither direction touches. Both directions change tagged_count by the number of
 * entries they changed, then redraw the page and report on the status line.
 */
#include "actions/keep_tags.h"

#include <cstdio>
#include <vector>

#include "actions/keep_dialog.h"
#include "core/file_table_writes.h"
#include "core/identify_state.h"
#include "core/tag_state.h"
#include "core/tag_state_writes.h"
#include "ui/list_window.h"
#include "ui/main_screen.h"
#include "ui/popups.h"

namespace {

// Entries already tagged are skipped and not counted, so taking the rule's tags back leaves them
// tagged. In a group of four with one of the others already tagged, the result is 2.
int32_t tag_group_but(int32_t first, int32_t end, int32_t kept) {
    int32_t tagged = 0;
    for (int32_t k = first; k < end; ++k) {
        FileEntry* entry = writable_listed_file(k);
        if (k == kept || (entry->flags & FLAG_TAGGED) != 0) continue;
        entry->flags |= FLAG_TAGGED | FLAG_TAGGED_BY_RULE;
        ++tagged;
    }
    return tagged;
}

// Every mark on the page may have changed; a scrolled path of the bar's
// row shows from its start again, as after U.  Nothing changes on a
// refusal or an Esc, the scroll neither.
void redraw_page_from_path_start() {
    list_path_from_start();
    list_redraw_page();
}

void tell_tagged(const RuleTagging& done, KeepChoice choice) {
    char text[80];
    if (done.groups_left > 0) {
        std::snprintf(text, sizeof text, "%d %s tagged; %d %s without a copy on %c: left untagged.",
                      static_cast<int>(done.tagged), done.tagged == 1 ? "file" : "files",
                      static_cast<int>(done.groups_left), done.groups_left == 1 ? "group" : "groups",
                      'A' + choice.drive);
    } else {
        std::snprintf(
            text, sizeof text,
            done.tagged == 1 ? "1 file tagged.  Alt-U takes it back." : "%d files tagged.  Alt-U takes them back.",
            static_cast<int>(done.tagged));
    }
    show_status(text);
}

}  // namespace

RuleTagging tag_by_rule(KeepChoice choice) {
    // Dropping the old rule bits first limits a later take-back to this run. FLAG_TAGGED itself
    // stays, so tags of an earlier run become ordinary ones.
    for (int32_t k = 0; k < dup_count; ++k) writable_listed_file(k)->flags &= ~FLAG_TAGGED_BY_RULE;
    RuleTagging done{0, 0};
    std::vector<const FileEntry*> group;
    for (int32_t first = 0; first < dup_count;) {
        const int32_t end = group_end(first);
        group.clear();
        for (int32_t k = first; k < end; ++k) group.push_back(listed_file(k));
        // An index within the group, not a list position: for a group at 5 to 7, a result of 1
        // keeps position 6. A negative result leaves the whole group as it is.
        const int32_t kept = kept_copy(group, choice);
        if (kept < 0) ++done.groups_left;
        else done.tagged += tag_group_but(first, end, first + kept);
        first = end;
    }
    writable::tagged_count += done.tagged;
    return done;
}

int16_t tag_all_but_kept() {
    if (refuse_empty_list()) return 0;
    if (!list_by_content) {
        message_box("Only ALIAS lists hold copies to tag.  Function cancelled.");
        return 0;
    }
    const std::optional<KeepChoice> choice = ask_keep_choice();
    if (!choice) return 0;
    const RuleTagging done = tag_by_rule(*choice);
    redraw_page_from_path_start();
    tell_tagged(done, *choice);
    return 1;
}

int16_t untag_by_rule() {
    if (refuse_empty_list()) return 0;
    int32_t taken = 0;
    for (int32_t k = 0; k < dup_count; ++k) {
        FileEntry* entry = writable_listed_file(k);
        constexpr uint16_t by_rule = FLAG_TAGGED | FLAG_TAGGED_BY_RULE;
        // Both bits must be set: an entry with the rule bit alone is no longer tagged, and
        // counting it would take tagged_count too low.
        if ((entry->flags & by_rule) != by_rule) continue;
        entry->flags &= ~by_rule;
        ++taken;
    }
    if (taken == 0) {
        message_box("No tags of an Alt-T to take back.  Function cancelled.");
        return 0;
    }
    writable::tagged_count -= taken;
    redraw_page_from_path_start();
    char text[40];
    std::snprintf(text, sizeof text, taken == 1 ? "1 tag taken back." : "%d tags taken back.", static_cast<int>(taken));
    show_status(text);
    return 1;
}
