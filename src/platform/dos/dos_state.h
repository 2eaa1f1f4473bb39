// The state of the DOS personality besides the drive table: the break hook
// entry for the platform's SIGINT handling, and disk figures given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hostfs/drives.h"
#include "platform/runtime/options.h"

namespace plat {

// Calls the hook set with dos_set_break_hook, if any; returns whether one
// was called.  Safe from a signal handler when the hook is.
bool dos_call_break_hook();

// No drives, drive C: current, break checking on, no break hook.
void reset_drive_state();

// Maps the drives (relative host directories from cwd): "" or a one-line
// message naming the bad option.  An empty cwd is a current directory
// without a path (removed since): drive C, when no drive is given, is that
// directory as it is, and a relative drive directory is refused.
std::string dos_map_drives(const std::vector<DriveOption>& drives, const std::string& cwd);
// The start directory, when it lies in no drive mapped, becomes a drive of
// its own under the last free letter (Z: downwards) and the current drive,
// so that a list named without a drive goes where the program was started.
// It may hold drives: every listing leaves their roots out.  The program's
// probe does not select it (DRIVE_ATTR_START_DIRECTORY).  Under a limit of
// fewer than 32 open files it gets none: its root's descriptor would be
// one the reading needs.
void dos_map_start_directory(const std::string& cwd);
// What the drives leave out (--exclude) and the smallest file the program
// takes into its table (--min-size, dos_min_file_size), set before any
// listing is read.
void dos_set_filters(const std::vector<std::string>& excludes, int64_t min_file_size);
// No drives, no open searches, empty caches, hooks cleared, no host list,
// no filters.
void dos_reset();
// The same drives, but no open searches and empty caches.
void dos_forget_caches();

// What dos_get_disk_free reports for a mapped drive (0 = A) from now on:
// these byte counts in the clusters of its filesystem.  Tests show disks of
// any size this way.  False for a drive that is not mapped.
bool give_disk_figures(int drive, int64_t total_bytes, int64_t free_bytes);

}  // namespace plat
