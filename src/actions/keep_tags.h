// Alt-T tags every copy but one in each group at once, the copy kept chosen
// by a rule (scan/keep_rule.h); Alt-U takes back the tags the last Alt-T
// set.  Only a list made by contents is tagged so: a group of equal names
// may hold files of other contents.  The tags go to F8 as T's do, with its
// checks: no group loses its last copy, whatever the rule kept.
#pragma once

#include <cstdint>

#include "scan/keep_rule.h"

// Alt-T: asks for the rule (actions/keep_dialog.h) and tags by it, redraws
// the page (paths from their start) and says on the status line how many
// it tagged.  1 when it
// tagged, 0 when the list is empty or made by names (said in the message
// box) or the question was cancelled.
int16_t tag_all_but_kept();

struct RuleTagging {
    int32_t tagged;       // entries the rule tagged
    int32_t groups_left;  // groups it left alone: no copy on the chosen drive
};
// The tagging without the question: every untagged entry of each group
// but the one the choice keeps is tagged; tags set before stay.  These tags
// take the place of the last Alt-T's as those Alt-U takes back.
RuleTagging tag_by_rule(KeepChoice choice);

// Alt-U: removes the tags the last Alt-T set that are still there (those T
// set again by hand are the user's), redraws the page and says how many.
// 1 when it removed any, 0 when the list is empty or none is left.
int16_t untag_by_rule();
