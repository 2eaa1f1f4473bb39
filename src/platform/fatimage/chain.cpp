#include "platform/fatimage/chain.h"

#include "platform/fatimage/little_endian.h"

namespace plat::fat {

namespace {

// Entries from here up end a chain; the one just below marks a bad cluster.
uint32_t end_mark(FatType type) {
    switch (type) {
    case FatType::fat12: return 0x0FF8;
    case FatType::fat16: return 0xFFF8;
    case FatType::fat32: break;
    }
    return 0x0FFFFFF8;
}

void append(std::vector<Run>& runs, uint32_t cluster, uint64_t index) {
    if (!runs.empty() && runs.back().cluster + runs.back().count == cluster) {
        ++runs.back().count;
        return;
    }
    runs.push_back({cluster, 1, index});
}

}  // namespace

uint32_t fat_entry(const Volume& volume, uint32_t cluster) {
    const std::span<const uint8_t> fat = volume.fat;
    switch (volume.geometry.type) {
    case FatType::fat12: {
        const uint32_t pair = le16(fat, cluster + cluster / 2);
        return (cluster & 1) != 0 ? pair >> 4 : pair & 0x0FFF;
    }
    case FatType::fat16: return le16(fat, size_t{cluster} * 2);
    case FatType::fat32: break;
    }
    return le32(fat, size_t{cluster} * 4) & 0x0FFFFFFF;
}

Fault follow_chain(const Volume& volume, uint32_t first, uint64_t clusters, bool to_end, std::vector<Run>& out) {
    out.clear();
    if (!to_end && clusters == 0) return Fault::none;
    const Geometry& geometry = volume.geometry;
    const uint32_t end = end_mark(geometry.type);
    // A chain that meets itself never comes to an end mark: it runs into
    // the count.
    uint32_t cluster = first;
    for (uint64_t index = 0;; ++index) {
        if (index == clusters || !geometry.is_cluster(cluster)) return Fault::damaged;
        append(out, cluster, index);
        const uint32_t next = fat_entry(volume, cluster);
        // A file's chain ends with its last cluster.
        if (next >= end) return to_end || index + 1 == clusters ? Fault::none : Fault::damaged;
        cluster = next;
    }
}

}  // namespace plat::fat
