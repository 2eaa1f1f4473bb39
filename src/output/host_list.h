// The host list beside the list file, when the run was asked for one: the
// same listed files, from the same table, each named by the path the host
// knows it by, in JSON Lines or in NUL-ended records (group, tab, size,
// tab, path), for a script to take apart.
#pragma once

// Whether the run was asked for a host list (--host-list, --host-list0).
bool host_list_wanted();
// Whether it goes to standard output (FILE "-"): there it cannot be taken
// back, so it is made only once its list is the file's, and it is written
// out at the end of the run (put_out_host_list).
bool host_list_to_standard_output();

// Writes the host list of the table whole, or leaves its file as it was:
// true when every listed file the scan found is in it.  A file its DOS path
// no longer leads to (one replaced, moved or removed since the scan), or
// whose size, time or status is not the scan's, is left out, so that the list never
// names a namesake, nor a file that may no longer be what its group says;
// that is no failure, and how many were left out is said at the end of the
// run.  A host list that could not be written is said there too.  One for
// standard output is kept for put_out_host_list.
bool write_host_list();

// The host list of the last list written, onto standard output, when it
// goes there: false when it could not be made or written (said on
// standard error), true otherwise, also when none goes there.  For the
// end of the run, once the terminal shows the plain screen again.
bool put_out_host_list();
