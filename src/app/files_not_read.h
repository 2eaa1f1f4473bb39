// The files an identification could not read (files_not_read), told: in a
// box after the identification, or at the end of an unattended run.
#pragma once

// A box saying how many, for whoever is at the screen; an unattended run
// says it on standard error at its end instead.
void tell_files_not_read();
// Lines for standard error at the exit: how many, and the first few by
// their host paths (by their DOS paths where those are gone).
void note_files_not_read();
