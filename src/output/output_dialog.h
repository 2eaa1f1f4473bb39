// F9: asks for the drive, path and name of the list file, checks the answer
// against the disk, offers append, write over or re-type for an existing
// file, and writes the duplicate list.
#pragma once

#include <cstdint>

#include "ui/line_editor.h"

constexpr int LIST_PATH_BYTES = 69;  // 68 characters and the NUL
// The last path accepted (also one then refused), offered at the next F9.
extern char list_file_path[LIST_PATH_BYTES];
// 1 when the last path accepted could not be opened or the list written to
// it; 0 once a list is written.  An unattended run ends with it.
extern int16_t list_not_written;

// Where the dialog takes every key, in the field and at its questions:
// read_key, so that the keys queued for an unattended run answer it too.
// Something may stand in front of it to watch the dialog while it waits.
extern LineEditKeys output_key_reader;

// The popup is hidden and the cursor off on return.  The current drive and
// directory stay where the dialog put them.
void list_output_dialog();
