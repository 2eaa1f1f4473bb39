// Directories kept open for the DOS paths resolved lately, so that the next
// path through them costs one status call per level instead of an open, a
// status call and a close.  A kept directory stands for its path only while
// every directory above it still has the times it had when its name was
// looked up: renaming, moving or replacing anything on the way changes them.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/dos/dir_listing.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/unique_fd.h"

namespace plat {

// An open directory (O_PATH), shared by the cache and whoever resolved it.
using DirHandle = std::shared_ptr<const UniqueFd>;

struct KeptDir;
using KeptDirPtr = std::shared_ptr<const KeptDir>;

struct KeptDir {
    DirHandle dir;
    KeptDirPtr parent;  // nullptr for the root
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
// (the parent's).  Returns it, kept or not.
KeptDirPtr keep_directory(const Drive& drive, std::span<const std::string> parts, DirHandle dir,
                          KeptDirPtr parent, const Listing& listing, const HostEntry& entry);
void forget_kept_directories();

}  // namespace plat
