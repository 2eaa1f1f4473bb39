// The partition table of a hard disk's first sector (MBR): where its
// primary partitions lie.  Pure functions over bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace plat::fat {

constexpr size_t kMbrBytes = 512;
constexpr int kPrimaryPartitions = 4;

// A partition's place in the image file, in bytes.
struct Partition {
    uint64_t offset = 0;
    uint64_t bytes = 0;  // what the table gives it, within the file
};

// Whether the sector ends in the boot signature a partition table has.
bool has_boot_signature(std::span<const uint8_t, kMbrBytes> sector);

// Partition `number` (1 to 4) of the table, or with 0 the first primary
// partition of a FAT type, in an image of image_bytes: "" and where it is,
// or why there is none.
std::string find_partition(std::span<const uint8_t, kMbrBytes> mbr, int number, uint64_t image_bytes, Partition& out);

}  // namespace plat::fat
