// Changes to the entries of kept directories, as inotify reports them: one
// read tells whether anything on the way of a kept path changed, where
// checking each directory's times would take a status call per level.
// Events are queued by the call that makes the change, so once it returns,
// the next take_watch_events sees it.
#pragma once

#include <cstdint>

namespace plat {

// Watches the directory open as dir_fd (any descriptor, O_PATH too);
// returns the watch, or -1 when it cannot be watched (no inotify, no /proc,
// limits): its callers then check times instead.
int watch_directory(int dir_fd);
// Releases one use of the watch.
void unwatch_directory(int watch);
// Reads the events that have come: one system call when there are none.
void take_watch_events();
// A count that grows with every change to the watched directory's entries
// (or when events were lost), as of the last take_watch_events; never the
// same for two watches, nor for one released and made again.  0 for a
// watch not in use.
uint64_t watch_changes(int watch);
void forget_watches();
// Closes the inotify instance where no watch is in use, for good: the
// descriptors ran out.  False when there was none to close.
bool let_watch_instance_go();

}  // namespace plat
