// A FAT volume in a disk image file, open for reading only: its geometry,
// its FAT, and what tells whether the file is still the one opened.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/fatimage/boot_sector.h"
#include "platform/fatimage/dir_entry.h"

namespace plat::fat {

// Which file the image is, and how it was when opened: any write, a
// truncation, a chmod or a new name changes one of them.
struct ImageIdentity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const ImageIdentity&) const = default;
};

// The directories read lately, by their first cluster, the newest last.
struct RecentDirectories {
    std::mutex mutex;
    std::vector<std::pair<uint32_t, DirEntries>> by_cluster;
};

struct Volume {
    int fd = -1;  // the image file, read only; closed with the volume
    Geometry geometry;
    ImageIdentity identity;
    std::vector<uint8_t> fat;  // the FAT read, entries 0 to cluster_count + 1
    uint32_t free_clusters = 0;
    mutable RecentDirectories recent;

    Volume() = default;
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;
    ~Volume();
};
using VolumePtr = std::shared_ptr<const Volume>;

// Opens the image file at host_path for reading only and reads its volume:
// with partition 0 the file's own when it begins with a FAT boot sector,
// else the first FAT primary partition of its partition table; with 1 to
// 4 that partition.  "" and the volume, or why it is none.
std::string open_volume(const std::string& host_path, int partition, VolumePtr& out);

// Whether the image file is still as it was when opened.
bool image_unchanged(const Volume& volume);

// Exactly count bytes of the image file from offset: false when they
// cannot all be read.  Safe on any thread.
bool read_image(const Volume& volume, uint64_t offset, void* buffer, size_t count);

}  // namespace plat::fat
