// F9: asks for the drive, path and name of the list file, checks the answer
// against the disk, offers append, write over or re-type for an existing
// file, and writes the duplicate list, and the host list when the platform
// was asked for one (an empty one when there is nothing to list).
#pragma once

#include <cstdint>

#include "ui/line_editor.h"

constexpr int LIST_PATH_BYTES = 69;  // 68 characters and the NUL
// The last path accepted (also one then refused), offered at the next F9.
extern char list_file_path[LIST_PATH_BYTES];
// The entry field's width: a longer path cannot be typed.
constexpr int16_t LIST_PATH_FIELD = 56;
// Whether the entry field would take the text whole, as typed: no more
// characters than it holds, each one it accepts once upper-cased.
bool list_path_typeable(const char* text);

// What the last F9 came to; an unattended run ends with it.
enum ListOutcome : int16_t {
    LIST_NOT_ASKED,    // F9 never ran
    LIST_EMPTY,        // no duplicates to list: nothing to write
    LIST_WRITTEN,      // the whole list is in the file
    LIST_NOT_WRITTEN,  // refused, cancelled, or the write failed
    LIST_HOST_NOT_WRITTEN,  // the host list asked for could not be written, so neither was the list
};
extern int16_t list_outcome;

// Where the dialog takes every key, in the field and at its questions:
// read_key, so that the keys queued for an unattended run answer it too.
// Something may stand in front of it to watch the dialog while it waits.
extern LineEditKeys output_key_reader;

// The popup is hidden and the cursor off on return.  The current drive and
// directory stay where the dialog put them.
void list_output_dialog();
