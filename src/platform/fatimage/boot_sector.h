// A FAT volume's boot sector: the BIOS parameter block read and checked,
// and where the volume's regions lie.  Pure functions over bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace plat::fat {

enum class FatType { fat12, fat16, fat32 };

// Where a volume's parts are, in bytes from the start of the image file.
struct Geometry {
    FatType type = FatType::fat12;
    uint64_t volume_offset = 0;  // the boot sector
    uint32_t bytes_per_sector = 0;
    uint32_t sectors_per_cluster = 0;
    uint64_t fat_offset = 0;     // the FAT read (the first, or FAT32's active one)
    uint64_t root_offset = 0;    // FAT12/16: the root directory's fixed region
    uint32_t root_entries = 0;   // FAT12/16
    uint32_t root_cluster = 0;   // FAT32
    uint64_t data_offset = 0;    // cluster 2
    uint32_t cluster_count = 0;  // data clusters, numbered 2 to cluster_count + 1

    uint64_t cluster_bytes() const { return uint64_t{bytes_per_sector} * sectors_per_cluster; }
    uint64_t cluster_offset(uint32_t cluster) const { return data_offset + uint64_t{cluster - 2} * cluster_bytes(); }
    bool is_cluster(uint32_t cluster) const { return cluster >= 2 && cluster - 2 < cluster_count; }
};

// The first bytes a boot sector must have for its parameter block.
constexpr size_t kBootSectorBytes = 512;

// Reads the parameter block of the boot sector at volume_offset, of a
// volume that may take up to room bytes from there: "" and the geometry,
// or why it is no FAT volume ("bytes per sector is 0: it must be a power
// of two from 512 to 4096").
std::string read_boot_sector(std::span<const uint8_t, kBootSectorBytes> sector, uint64_t volume_offset, uint64_t room,
                             Geometry& out);
// The bytes of the FAT that hold entries 0 to cluster_count + 1.
uint64_t fat_bytes_needed(const Geometry& geometry);

}  // namespace plat::fat
