// The amount of work of a drive's walk where the disk's used clusters do
// not tell it: a drive that is a directory of a larger filesystem.  The
// walk estimates it as it goes, from each directory on its way down: what
// the directory's listing still holds (the files' clusters, one for each
// subdirectory) and, for each subdirectory still to come, the average
// subtree of its siblings so far, the one being walked counted at its own
// estimate, and at least at the average of those before it.  Until a subtree with work in it has been walked nothing
// tells the total: the bar stays at its tip and the time shows --:--:--.
// Then work_total follows the estimate, but the bar never goes back: while
// the estimate says less is done than the bar shows, the bar waits.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// The work of the walk of the logged drive, set just after progress_open:
// the disk's used clusters, and where those are a larger filesystem's, the
// estimate from then on.
void walk_work_start();
// A new walk; with `on` false the calls below leave work_total alone.
void walk_estimate_start(bool on);
// The walk of a directory has begun: `first` is its search's first entry.
void walk_estimate_enter(const FindRecord* first);
// One entry of the directory entered last: a file of these clusters, once
// work_done holds them, or a subdirectory, once its DirEntry is added and
// again once it is walked.
void walk_estimate_file(int64_t clusters);
void walk_estimate_subdir_begin();
void walk_estimate_subdir_end();
// The walk of the directory entered last is over.
void walk_estimate_leave();
