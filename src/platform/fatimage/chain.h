// Cluster chains through the FAT, checked as they are followed: a chain
// never leads outside the volume, never meets itself, and a file's is as
// long as its size.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fatimage/volume.h"

namespace plat::fat {

// How reading a part of the volume ended.
// clang-format off
enum class Fault {
    none,
    not_found,  // no such name, or a name on the way that is no directory
    damaged,    // a chain or a directory that cannot be what it says
    unreadable, // the image file could not be read
};
// clang-format on

// Consecutive clusters of a chain; `index` is the first one's place in it.
struct Run {
    uint32_t cluster = 0;
    uint32_t count = 0;
    uint64_t index = 0;
};

// The FAT's entry of a cluster (2 to cluster_count + 1): 0 for a free one.
uint32_t fat_entry(const Volume& volume, uint32_t cluster);

// The chain from `first`: with to_end every cluster up to its end mark,
// and at most `clusters` of them; else exactly `clusters` clusters, the
// last one marked as the end (none at all for 0).  Damaged when it leads
// outside the volume or to a free or bad cluster, ends sooner, or goes on
// longer (as a chain that meets itself does).
Fault follow_chain(const Volume& volume, uint32_t first, uint64_t clusters, bool to_end, std::vector<Run>& out);

}  // namespace plat::fat
