// Reading ahead of a walk.  When a search lists a directory, the listings
// of its subdirectories, and of theirs, are read on worker threads while
// the program goes through the entries; the search of each subdirectory
// then takes its listing instead of reading it itself.  A listing read
// ahead serves one search only, and only shortly after it was read, so a
// search still sees its directory as it is at the time of the walk.
#pragma once

#include <span>
#include <string>

#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/kept_dirs.h"

namespace plat {

// Queues the subdirectories of the directory open as `dir`, whose listing
// is `listing`, for reading ahead, in the order a walk meets them; the
// directory is `parts` on drive `drive` (0 = A).  Subdirectories that DOS
// could not enter (a path longer than it keeps) are left out.
void prefetch_subdirectories(int drive, std::span<const std::string> parts, const DirHandle& dir,
                             const Listing& listing, const Volume& volume);

// The listing read ahead for that directory, handed over once; waits while
// a worker is reading it.  nullptr when none is waiting, when it is too old,
// or when reading it failed.
std::shared_ptr<Listing> take_prefetched(const ListingKey& key);

// The directory read ahead as `key`, open as the worker that listed it
// found it beneath its parent, while its listing waits to be taken: a
// search's change into it need not open it again (nor try whether it can be
// listed).  nullptr when none waits, or it is being read, or its read failed.
DirHandle prefetched_directory(const ListingKey& key);

// Forgets what was read ahead for that directory (after changing it).
void drop_prefetched(const ListingKey& key);

// Drops all that is queued or read ahead and waits for the reads under way.
void stop_prefetching();

// Waits until nothing is queued or being read; for tests.
void wait_for_prefetch_idle();

// Ends the threads reading ahead if none has anything to do (as batch reads
// begin: the walk is over); a later walk starts them again.
void retire_idle_prefetchers();

}  // namespace plat
