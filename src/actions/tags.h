// Tags on listed files: T/t tags or untags the file under the cursor bar,
// U/u removes every tag.  A tag is bit 0 of the record's flags.
#pragma once

#include <cstdint>

#include "core/tag_state.h"

// T/t: 1 (the cursor row must be written again to show its mark), or 0 for
// an empty list.
int16_t tag_toggle();
// U/u: 1 when tags were removed (the page is redrawn), 0 when there were
// none or the list is empty.
int16_t untag_all();
