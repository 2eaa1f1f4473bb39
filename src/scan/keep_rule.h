// Which copy of a group of copies stays when the others go: the rule Alt-T
// tags by and --keep marks the host list by, one for both, so that a script
// deletes exactly what Alt-T would have tagged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/file_table_state.h"

enum class KeepRule : uint8_t {
    first,     // the first listed
    oldest,    // the earliest date and time
    newest,    // the latest date and time
    shortest,  // the shortest full path
    on_drive,  // the first listed of those on one drive
};

struct KeepChoice {
    KeepRule rule = KeepRule::first;
    int drive = 0;  // on_drive's drive, 0 = A
};

// The rules --keep names: "first", "oldest", "newest", "shortest".
std::optional<KeepRule> keep_rule_named(std::string_view word);

// Of one group's entries, in list order, the position of the one the
// choice keeps; of equals, the one listed first.  -1 when none is: an empty
// group, or one without a copy on the chosen drive (it keeps them all).
int32_t kept_copy(std::span<const FileEntry* const> group, KeepChoice choice);
