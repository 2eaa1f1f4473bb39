// A file of a FAT volume: its clusters, checked against its size once,
// and reads from anywhere in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/fatimage/chain.h"
#include "platform/fatimage/directory.h"
#include "platform/fatimage/volume.h"

namespace plat::fat {

struct FileExtent {
    std::vector<Run> runs;
    uint32_t size = 0;
};

// The clusters of the file the entry is.  Damaged when its size is larger
// than the volume, or its chain is shorter than its size, leads outside
// the volume or meets itself.
Fault file_extent(const Volume& volume, const DirEntry& entry, FileExtent& out);

// Up to count bytes of the file from offset (none at or past its end):
// the count read, or -1 when the image could not be read.  Safe on any
// thread.
int64_t read_extent(const Volume& volume, const FileExtent& file, uint64_t offset, void* buffer, size_t count);

}  // namespace plat::fat
