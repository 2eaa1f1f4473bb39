// A host list for standard output (--host-list -, --host-list0 -).  It
// cannot be written whole or not at all there, nor while the screen may be
// the terminal standard output shows: each is written into an unnamed
// scratch file, kept once made whole (in place of the one before), and
// copied out by dos_host_list_output when the program ends.
#pragma once

#include <cstdio>

namespace plat {

// Standard output from now on carries the host list alone: what the run
// would print there goes to standard error.  False (nothing changed) when
// the descriptor cannot be had.
bool keep_standard_output_for_host_list();

// A binary stream into a new scratch file; the one kept before is dropped.
// nullptr with errno set.
FILE* open_host_list_scratch();
bool is_host_list_scratch(FILE* stream);
// Every byte written: the scratch is the one kept, its stream open for
// dos_host_list_output.  False with errno set and the stream closed.
bool keep_host_list_scratch(FILE* stream);
void drop_host_list_scratch(FILE* stream);

// No scratch, nothing kept, standard output its own (dos_reset).
void reset_host_list_out();

}  // namespace plat
