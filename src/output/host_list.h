// The host list beside the list file, when the run was asked for one: the
// same listed files, from the same table, each named by the path the host
// knows it by, in JSON Lines or in NUL-ended records for xargs -0.
#pragma once

// Whether the run was asked for a host list (--host-list, --host-list0).
bool host_list_wanted();

// Writes the host list of the table whole, or leaves its file as it was:
// true when every listed file the scan found is in it.  A file its DOS path
// no longer leads to (one replaced, moved or removed since the scan), or
// whose size, time or status is not the scan's, is left out, so that the list never
// names a namesake, nor a file that may no longer be what its group says;
// that is no failure, and how many were left out is said at the end of the
// run.  A host list that could not be written is said there too.
bool write_host_list();
