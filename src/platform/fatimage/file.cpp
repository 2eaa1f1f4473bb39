/*
 * Turns a directory entry into a checked list of cluster runs, then serves reads at any offset
 * from that list without going back to the FAT. After a fault the size stays 0, so read_extent
 * returns no bytes whatever runs are left.
 */
#include "platform/fatimage/file.h"

#include <algorithm>

namespace plat::fat {

Fault file_extent(const Volume& volume, const DirEntry& entry, FileExtent& out) {
    out = FileExtent{};
    const uint64_t cluster_bytes = volume.geometry.cluster_bytes();
    // Rounded up: 1000 bytes in clusters of 512 make 2. An empty file makes 0, and its first
    // cluster is then not looked at.
    const uint64_t clusters = (uint64_t{entry.size} + cluster_bytes - 1) / cluster_bytes;
    if (clusters > volume.geometry.cluster_count) return Fault::damaged;
    if (Fault fault = follow_chain(volume, entry.first_cluster, clusters, false, out.runs); fault != Fault::none)
        return fault;
    out.size = entry.size;
    return Fault::none;
}

int64_t read_extent(const Volume& volume, const FileExtent& file, uint64_t offset, void* buffer, size_t count) {
    const Geometry& g = volume.geometry;
    const uint64_t cluster_bytes = g.cluster_bytes();
    auto* at = static_cast<uint8_t*>(buffer);
    uint64_t left = offset < file.size ? std::min<uint64_t>(count, file.size - offset) : 0;
    const uint64_t wanted = left;
    // The run that holds the offset: the last one starting at or before it.
    const auto after = std::upper_bound(file.runs.begin(), file.runs.end(), offset / cluster_bytes,
                                        [](uint64_t index, const Run& r) { return index < r.index; });
    for (auto run = after == file.runs.begin() ? after : after - 1; left > 0 && run != file.runs.end(); ++run) {
        // With 512-byte clusters and runs at index 0 and 3, offset 2000 is in cluster 3, so the
        // second run is read from byte 2000 - 1536 = 464. For the runs after the first one read
        // this is 0.
        const uint64_t within = offset - run->index * cluster_bytes;
        const uint64_t piece = std::min(left, uint64_t{run->count} * cluster_bytes - within);
        // A failure gives -1 even when earlier pieces are already in the buffer.
        if (!read_image(volume, g.cluster_offset(run->cluster) + within, at, piece)) return -1;
        at += piece;
        offset += piece;
        left -= piece;
    }
    return static_cast<int64_t>(wanted - left);
}

}  // namespace plat::fat
