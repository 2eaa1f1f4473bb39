// The duplicate list file: a header that tells when and how the list was
// made, then one fixed-column line per listed file.  The caller opens the
// text stream (each line feed is stored as CR LF), writes the form feed of
// an appended list, and closes the stream.
#pragma once

#include <cstdio>

// Title, creation line with the current date and time, mode sentence and
// column header.  The clock is read once, before anything is written.
// true when every write succeeded; a failed write ends the header there.
bool write_list_header(FILE* stream);

// One line per DupList position, in list order.  true when every write
// succeeded; a failed write ends the list there.
bool write_list_entries(FILE* stream);
