/*
 * Turns the 512 bytes of a boot sector into the byte offsets of a volume's FAT, root directory and
 * clusters, or into a text saying why they cannot be used. The raw fields are first read and
 * checked into Fields, and the regions are laid out from them afterwards, so the second step may
 * divide by the sector and cluster sizes without testing them again. An empty string means success
 * at both steps, and the caller's Geometry is filled only when both succeed.
 */
#include "platform/fatimage/boot_sector.h"

#include <bit>
#include <string>

#include "platform/fatimage/little_endian.h"

namespace plat::fat {

namespace {

// At each limit the highest cluster number, the count plus 1, stays below the FAT's bad-cluster
// mark: 65524 clusters end at 65525, or 0xFFF5, and the mark is 0xFFF7.
constexpr uint32_t kMostFat12Clusters = 4084;
constexpr uint32_t kMostFat16Clusters = 65524;
constexpr uint32_t kMostFat32Clusters = 0x0FFFFFF5;
constexpr uint32_t kDirEntryBytes = 32;

std::string text(uint64_t n) { return std::to_string(n); }

// Bytes a FAT takes for entries 0 to clusters + 1.
uint64_t fat_bytes_for(FatType type, uint64_t clusters) {
    const uint64_t entries = clusters + 2;
    switch (type) {
    // Two FAT12 entries share three bytes, and an odd one left over still takes two: 2849 entries
    // need (8547 + 1) / 2 = 4274 bytes.
    case FatType::fat12: return (entries * 3 + 1) / 2;
    case FatType::fat16: return entries * 2;
    case FatType::fat32: break;
    }
    return entries * 4;
}

// The fields every FAT shares, checked one by one.
struct Fields {
    uint32_t bytes_per_sector = 0, sectors_per_cluster = 0, reserved = 0, fats = 0, root_entries = 0;
    uint64_t total_sectors = 0, fat_sectors = 0;
    bool fat32 = false;
    uint32_t active_fat = 0, root_cluster = 0;
};

std::string read_fields(std::span<const uint8_t, kBootSectorBytes> s, Fields& f) {
    f.bytes_per_sector = le16(s, 11);
    if (f.bytes_per_sector < 512 || f.bytes_per_sector > 4096 || !std::has_single_bit(f.bytes_per_sector))
        return "bytes per sector is " + text(f.bytes_per_sector) + ", not a power of two from 512 to 4096";
    f.sectors_per_cluster = s[13];
    // Zero has no bit set, so it is refused here too and cannot reach the division in
    // place_regions.
    if (!std::has_single_bit(f.sectors_per_cluster))
        return "sectors per cluster is " + text(f.sectors_per_cluster) + ", not a power of two";
    f.reserved = le16(s, 14);
    if (f.reserved == 0) return "no reserved sector before its FAT";
    f.fats = s[16];
    if (f.fats != 1 && f.fats != 2) return text(f.fats) + " FATs, not one or two";
    f.root_entries = le16(s, 17);
    f.total_sectors = le16(s, 19) != 0 ? le16(s, 19) : le32(s, 32);
    if (f.total_sectors == 0) return "no sectors";
    // A zero 16-bit FAT size is what marks FAT32, whose size is then the 32-bit field at 36; the
    // cluster count has no say in it.
    f.fat32 = le16(s, 22) == 0;
    f.fat_sectors = f.fat32 ? le32(s, 36) : le16(s, 22);
    if (f.fat_sectors == 0) return "its FAT has no sectors";
    if (!f.fat32) return "";
    if (f.root_entries != 0) return "a FAT32 boot sector that gives the root " + text(f.root_entries) + " entries";
    // Bit 7 of the flags: only the FAT numbered in bits 0 to 3 is kept.
    const uint16_t flags = le16(s, 40);
    f.active_fat = (flags & 0x80) != 0 ? flags & 0x0F : 0;
    if (f.active_fat >= f.fats) return "its active FAT " + text(f.active_fat) + " is not one of its " + text(f.fats);
    f.root_cluster = le32(s, 44);
    return "";
}

std::string place_regions(const Fields& f, uint64_t volume_offset, uint64_t room, Geometry& g) {
    const uint64_t bps = f.bytes_per_sector;
    if (f.total_sectors > room / bps)
        return "its " + text(f.total_sectors) + " sectors of " + text(bps) + " bytes do not fit in the file";
    const uint64_t root_sectors = (uint64_t{f.root_entries} * kDirEntryBytes + bps - 1) / bps;
    const uint64_t before_data = f.reserved + f.fats * f.fat_sectors + root_sectors;
    // The subtraction below is unsigned, so this must come first. On a 1.44 MB floppy 1 + 2 * 9 +
    // 14 = 33 sectors precede the data and leave 2847 clusters.
    if (before_data >= f.total_sectors) return "no room for data after its FAT and root directory";
    const uint64_t clusters = (f.total_sectors - before_data) / f.sectors_per_cluster;
    if (clusters == 0) return "no room for a cluster after its FAT and root directory";

    g.volume_offset = volume_offset;
    g.bytes_per_sector = f.bytes_per_sector;
    g.sectors_per_cluster = f.sectors_per_cluster;
    g.fat_offset = volume_offset + (f.reserved + f.active_fat * f.fat_sectors) * bps;
    g.root_offset = volume_offset + (f.reserved + f.fats * f.fat_sectors) * bps;
    g.root_entries = f.root_entries;
    g.data_offset = volume_offset + before_data * bps;
    if (f.fat32) {
        if (clusters > kMostFat32Clusters) return text(clusters) + " clusters, too many for FAT32";
        g.type = FatType::fat32;
    } else if (clusters <= kMostFat12Clusters) {
        // FAT12 and FAT16 are told apart by the cluster count alone: 4084 is still FAT12, 4085 is
        // FAT16.
        g.type = FatType::fat12;
    } else if (clusters <= kMostFat16Clusters) {
        g.type = FatType::fat16;
    } else {
        return text(clusters) + " clusters, too many for FAT16";
    }
    g.cluster_count = static_cast<uint32_t>(clusters);
    const uint64_t fat_bytes = f.fat_sectors * bps;
    // A FAT with room to spare is accepted, but a short one would let fat_entry read past it for
    // the highest clusters.
    if (fat_bytes_for(g.type, clusters) > fat_bytes)
        return "its FAT of " + text(fat_bytes) + " bytes cannot hold " + text(clusters) + " clusters";
    g.root_cluster = f.root_cluster;
    if (f.fat32 && !g.is_cluster(g.root_cluster))
        return "its root directory's cluster " + text(g.root_cluster) + " is not one of its clusters";
    return "";
}

}  // namespace

std::string read_boot_sector(std::span<const uint8_t, kBootSectorBytes> sector, uint64_t volume_offset, uint64_t room,
                             Geometry& out) {
    out = Geometry{};
    Fields fields;
    if (std::string why = read_fields(sector, fields); !why.empty()) return why;
    // place_regions fills fields before its last checks, so it works on a local one and a refused
    // volume leaves out at its defaults.
    Geometry geometry;
    if (std::string why = place_regions(fields, volume_offset, room, geometry); !why.empty()) return why;
    out = geometry;
    return "";
}

uint64_t fat_bytes_needed(const Geometry& geometry) { return fat_bytes_for(geometry.type, geometry.cluster_count); }

}  // namespace plat::fat
