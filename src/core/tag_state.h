// How many listed files carry a tag (bit 0 of a record's flags).  The T
// and U commands are in actions/tags.h.
#pragma once

#include <cstdint>

// The number of listed entries that are tagged.  Identification sets it to
// 0; every tagged entry that leaves the list lowers it.  Written through
// core/tag_state_writes.h by those two alone.
extern const int32_t& tagged_count;

void reset_tag_state();
