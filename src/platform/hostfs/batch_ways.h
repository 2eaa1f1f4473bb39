// The directories a batch read has found, by their canonical DOS paths
// (`X:\`, `X:\A\B\`), kept for the whole batch without descriptors: a
// directory met again is found without walking the listings to it, and a
// file in it is opened by its host path from the drive's root.  Only names
// are kept; what a way leads to is checked when the file is opened, by its
// inode.  About 50 bytes a directory.
//
// A way once found never moves or changes: the batch's helper threads read
// the ways of the files handed to them while the caller's thread finds more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/drives.h"
#include "platform/hostfs/kept_dirs.h"

namespace plat {

class BatchWays {
public:
    // The directory of a canonical path, found in the cached listings of
    // those on its way; -1 for other text, or where a listing on the way
    // is not cached (the path is then looked up as any other).
    int32_t find(std::string_view prefix);

    ListingKey key(int32_t at) const;
    const ListingPtr& listing(int32_t at) const { return way(at).listing; }
    // -1 for a drive's root.
    int32_t parent(int32_t at) const;
    // Its host name in its parent.
    std::string_view host_name(int32_t at) const;
    // The root of its drive, held open, and the volume found there.
    const DirHandle& root(int32_t at) const { return roots_[way(at).drive].dir; }
    const Volume& volume(int32_t at) const { return roots_[way(at).drive].volume; }
    // The host path below the root of the name in its directory, "A/B/name",
    // into `out`; false where it would not fit in `room` bytes.
    bool host_path(int32_t at, std::string_view name, char* out, size_t room) const;

private:
    struct Directory {
        ListingPtr listing;                // its own
        const HostEntry* entry = nullptr;  // in its parent's listing, which the parent keeps; nullptr for a root
        uint32_t parent = 0;
        uint32_t drive = 0;
    };
    struct Root {
        const Drive* drive = nullptr;
        ListingKey key;
        DirHandle dir;
        Volume volume;
    };
    // Blocks that never move, so that no thread reads what another is adding.
    static constexpr size_t kBlock = 256;
    static constexpr size_t kMostWays = 65536;  // as many as the listing cache holds

    const Directory& way(int32_t at) const { return way(static_cast<uint32_t>(at)); }
    const Directory& way(uint32_t at) const { return blocks_[at / kBlock][at % kBlock]; }
    int32_t add(Directory directory);

    int32_t add_root(std::string_view prefix);
    int32_t add_below(std::string_view prefix);
    bool is_path_of(uint32_t at, std::string_view prefix) const;
    void remember(uint32_t hash, uint32_t at);

    std::unique_ptr<Directory[]> blocks_[kMostWays / kBlock];
    uint32_t count_ = 0;
    std::vector<uint64_t> slots_;  // open addressing: the path's hash above, the index + 1 below; 0 is free
    Root roots_[26];
};

}  // namespace plat
