// F9: asks for the drive, path and name of the list file, checks the answer
// against the disk, offers append, write over or re-type for an existing
// file, and writes the duplicate list, and the host list when the platform
// was asked for one (an empty one when there is nothing to list).
#pragma once

#include <cstdint>

#include "core/output_state.h"  // the path offered and the last outcome
#include "ui/line_editor.h"

// The entry field's width: a longer path cannot be typed.
constexpr int16_t LIST_PATH_FIELD = 56;
// Whether the entry field would take the text whole, as typed: no more
// characters than it holds, each one it accepts once upper-cased.
bool list_path_typeable(const char* text);

// Where the dialog takes every key, in the field and at its questions:
// read_key, so that the keys queued for an unattended run answer it too.
// Something may stand in front of it to watch the dialog while it waits.
extern LineEditKeys output_key_reader;

// The popup is hidden and the cursor off on return.  The current drive and
// directory stay where the dialog put them.
void list_output_dialog();
