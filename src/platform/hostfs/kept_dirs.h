// Directories kept open for the DOS paths resolved lately, so that the next
// path through them costs no open, status call and close per level.  A kept
// directory stands for its path only while no directory above it has
// changed its entries since its name was looked up: renaming, moving or
// replacing anything on the way would.  Watches tell that in one read;
// where a directory is not watched, its times tell: one status call a
// check, so a directory is watched only once paths through it have been
// checked often enough to pay for its watch.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/drives.h"
#include "platform/hostfs/unique_fd.h"

namespace plat {

// An open directory (O_PATH), shared by the cache and whoever resolved it.
using DirHandle = std::shared_ptr<const UniqueFd>;

struct KeptDir;
using KeptDirPtr = std::shared_ptr<const KeptDir>;

struct KeptDir {
    KeptDir() = default;
    KeptDir(const KeptDir&) = delete;
    KeptDir& operator=(const KeptDir&) = delete;
    ~KeptDir();

    DirHandle dir;
    // On dir, set once paths through it have been checked a few times by
    // its times (a walk checks most directories only a few times), or -1.
    mutable int watch = -1;
    mutable bool watch_tried = false;
    mutable unsigned checks_by_times = 0;
    // A change into it found that it can be listed.
    mutable bool listable = false;
    KeptDirPtr parent;  // nullptr for the root
    // The parent's watch count since when the name was known to stand (the
    // lookup, or a check by times once the parent was watched).
    mutable uint64_t parent_changes = 0;
    mutable bool parent_watched = false;
    // The parent's listing the name was found in: its times, and whether
    // they came so soon after a change that a later one may not show.
    int64_t parent_modified_ns = 0;
    int64_t parent_changed_ns = 0;
    bool parent_racy = false;
    std::string host_name;  // in the parent
    uint64_t inode = 0;
};

// The root of the drive, kept as a directory handle.
KeptDirPtr kept_root(const Drive& drive);
// The kept directory of the canonical DOS path `parts` (from the root), if
// it still stands for it; nullptr otherwise.
KeptDirPtr kept_directory(const Drive& drive, std::span<const std::string> parts);
// Keeps dir for the path, child of parent, found as `entry` in `listing`
// (the parent's).  Returns it, kept or not (once no directory is kept,
// without its parent).  Call it right after the name was looked up:
// changes to the parent from then on make it stand no more.
KeptDirPtr keep_directory(const Drive& drive, std::span<const std::string> parts, DirHandle dir, KeptDirPtr parent,
                          const Listing& listing, const HostEntry& entry);
// Forgets them all, and keeps as many again as the limit allows.
void forget_kept_directories();
// Where the descriptors ran out: closes those kept directories hold (as
// far as nobody else holds them) and keeps half as many from then on, none
// in the end.  Only on the thread that resolves DOS paths.  False when
// there was nothing to let go.
bool let_kept_descriptors_go();
// False once the descriptors ran out so often that no directory is kept.
bool keeping_directories();

// Grows the process's descriptor table, once, to what kept directories and
// reading ahead may hold: call it before any thread starts.
void reserve_descriptor_table();

}  // namespace plat
