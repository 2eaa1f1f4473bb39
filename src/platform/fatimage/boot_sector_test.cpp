/*
 * Builds boot sectors and partition tables byte by byte and checks what read_boot_sector and
 * find_partition make of them. Two builders give a valid floppy and a valid FAT32 volume; a test
 * takes one, changes the fields it is about and compares the geometry or the exact text of the
 * refusal. As the base is valid, a refusal comes from the change. A third builder lays out
 * partition entries, whose cases also compare the offset and length found.
 */
#include "platform/fatimage/boot_sector.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "platform/fatimage/partition_table.h"

namespace {

using plat::fat::FatType;
using plat::fat::Geometry;
using Sector = std::array<uint8_t, plat::fat::kBootSectorBytes>;

// Fields are stored low byte first, and bits above the sixteenth are dropped: 2880 becomes 0x40,
// 0x0B.
void put16(Sector& s, size_t at, uint32_t value) {
    s[at] = static_cast<uint8_t>(value);
    s[at + 1] = static_cast<uint8_t>(value >> 8);
}
void put32(Sector& s, size_t at, uint32_t value) {
    put16(s, at, value & 0xFFFF);
    put16(s, at + 2, value >> 16);
}

// A 1.44 MB floppy's parameter block, as DOS's FORMAT writes it.
Sector floppy() {
    Sector s{};
    s[0] = 0xEB, s[1] = 0x3C, s[2] = 0x90;
    put16(s, 11, 512);   // bytes per sector
    s[13] = 1;           // sectors per cluster
    put16(s, 14, 1);     // reserved
    s[16] = 2;           // FATs
    put16(s, 17, 224);   // root entries
    put16(s, 19, 2880);  // sectors
    s[21] = 0xF0;
    put16(s, 22, 9);  // sectors per FAT
    s[510] = 0x55, s[511] = 0xAA;
    return s;
}

// A FAT32 volume of 70,000 clusters of 4 KiB.
Sector fat32_volume() {
    Sector s = floppy();
    s[13] = 8;
    put16(s, 14, 32);
    put16(s, 17, 0);
    // Zero here sends the reader to the 32-bit sector count at 32, as 561,128 sectors do not fit
    // in 16 bits.
    put16(s, 19, 0);
    put32(s, 32, 32 + 2 * 548 + 70000 * 8);
    put16(s, 22, 0);
    put32(s, 36, 548);  // 548 sectors hold 70,016 entries of 4 bytes
    put32(s, 44, 2);    // root directory
    return s;
}

// One TiB, more than the volumes built here take, so the size check stays out of the way of cases
// about something else.
constexpr uint64_t kRoom = uint64_t{1} << 40;

TEST(BootSector, AFloppyIsFat12With2847ClustersOf512Bytes) {
    Geometry g;
    // ASSERT rather than EXPECT: after a refusal the geometry holds defaults and the checks below
    // would mean nothing. The room is exactly 2880 * 512 bytes, the least that passes.
    ASSERT_EQ(plat::fat::read_boot_sector(floppy(), 0, 1474560, g), "");
    EXPECT_EQ(g.type, FatType::fat12);
    EXPECT_EQ(g.cluster_count, 2847u);
    EXPECT_EQ(g.cluster_bytes(), 512u);
    EXPECT_EQ(g.fat_offset, 512u);
    // One reserved sector and two FATs of 9 put the root at sector 19; its 224 entries of 32 bytes
    // fill 14 sectors, so cluster 2 starts at sector 33.
    EXPECT_EQ(g.root_offset, 19u * 512);
    EXPECT_EQ(g.root_entries, 224u);
    EXPECT_EQ(g.data_offset, 33u * 512);
    EXPECT_EQ(g.cluster_offset(2), 33u * 512);
}

TEST(BootSector, ClustersPastFat16sMakeFat32AndItsActiveFatIsRead) {
    Sector s = fat32_volume();
    put16(s, 40, 0x81);  // mirroring off: FAT 1 (the second) is the one kept
    Geometry g;
    // The volume starts at 4096 to show that the offsets count from the start of the image, not of
    // the volume.
    ASSERT_EQ(plat::fat::read_boot_sector(s, 4096, kRoom, g), "");
    EXPECT_EQ(g.type, FatType::fat32);
    EXPECT_EQ(g.cluster_count, 70000u);
    EXPECT_EQ(g.root_cluster, 2u);
    // The active FAT moves fat_offset on by one FAT of 548 sectors, while the data still starts
    // after both.
    EXPECT_EQ(g.fat_offset, 4096u + (32 + 548) * 512);
    EXPECT_EQ(g.data_offset, 4096u + (32 + 2 * 548) * 512);
}

TEST(BootSector, AVolumeOf5000ClustersIsFat16) {
    Sector s = floppy();
    // Reserved sector, two FATs, root and 5000 clusters of one sector. The FAT has to grow with
    // them: 5002 entries of 2 bytes take 10,004 bytes, which 20 sectors hold and 19 do not.
    put16(s, 19, 1 + 2 * 20 + 14 + 5000);
    put16(s, 22, 20);
    Geometry g;
    ASSERT_EQ(plat::fat::read_boot_sector(s, 0, kRoom, g), "");
    EXPECT_EQ(g.type, FatType::fat16);
    EXPECT_EQ(g.cluster_count, 5000u);
}

TEST(BootSector, NamesWhatIsWrong) {
    // Where the less obvious results come from: 65,535 root entries take 4096 sectors, more than
    // the floppy's 2880; FATs of one sector leave 2880 - 17 = 2863 clusters, which need 4298 bytes
    // of FAT; FATs of 256 sectors leave 70,000 - 527 = 69,473 clusters.
    const struct {
        const char* what;
        std::function<void(Sector&)> change;
        uint64_t room;
        std::string why;
    } cases[] = {
        {"no sector size", [](Sector& s) { put16(s, 11, 0); }, kRoom,
         "bytes per sector is 0, not a power of two from 512 to 4096"},
        {"sectors too large", [](Sector& s) { put16(s, 11, 8192); }, kRoom,
         "bytes per sector is 8192, not a power of two from 512 to 4096"},
        {"sector size no power of two", [](Sector& s) { put16(s, 11, 1000); }, kRoom,
         "bytes per sector is 1000, not a power of two from 512 to 4096"},
        {"no sectors per cluster", [](Sector& s) { s[13] = 0; }, kRoom, "sectors per cluster is 0, not a power of two"},
        {"three sectors per cluster", [](Sector& s) { s[13] = 3; }, kRoom,
         "sectors per cluster is 3, not a power of two"},
        {"no reserved sector", [](Sector& s) { put16(s, 14, 0); }, kRoom, "no reserved sector before its FAT"},
        {"no FAT", [](Sector& s) { s[16] = 0; }, kRoom, "0 FATs, not one or two"},
        {"three FATs", [](Sector& s) { s[16] = 3; }, kRoom, "3 FATs, not one or two"},
        {"no sectors", [](Sector& s) { put16(s, 19, 0); }, kRoom, "no sectors"},
        {"a FAT of no sectors", [](Sector& s) { put16(s, 22, 0); }, kRoom, "its FAT has no sectors"},
        {"a FAT32 one with a root of its own", [](Sector& s) { put16(s, 22, 0), put32(s, 36, 9); }, kRoom,
         "a FAT32 boot sector that gives the root 224 entries"},
        {"larger than the file", [](Sector&) {}, 2879 * 512, "its 2880 sectors of 512 bytes do not fit in the file"},
        {"a root directory past the end", [](Sector& s) { put16(s, 17, 0xFFFF); }, kRoom,
         "no room for data after its FAT and root directory"},
        {"a FAT too small", [](Sector& s) { put16(s, 22, 1); }, kRoom,
         "its FAT of 512 bytes cannot hold 2863 clusters"},
        {"too many clusters for FAT16", [](Sector& s) { put16(s, 19, 0), put32(s, 32, 70000), put16(s, 22, 256); },
         kRoom, "69473 clusters, too many for FAT16"},
    };
    for (const auto& c : cases) {
        Sector s = floppy();
        c.change(s);
        Geometry g;
        EXPECT_EQ(plat::fat::read_boot_sector(s, 0, c.room, g), c.why) << c.what;
    }
}

TEST(BootSector, NamesWhatIsWrongWithAFat32One) {
    const struct {
        // The last of 70,000 clusters is number 70,001, so 70,002 is the first one out of range.
        const char* what;
        std::function<void(Sector&)> change;
        std::string why;
        // clang-format off
    } cases[] = {
        {"an active FAT it lacks", [](Sector& s) { s[16] = 1, put16(s, 40, 0x81); }, "its active FAT 1 is not one of its 1"},
        {"a root directory at cluster 0", [](Sector& s) { put32(s, 44, 0); },
         "its root directory's cluster 0 is not one of its clusters"},
        {"a root directory past the last cluster", [](Sector& s) { put32(s, 44, 70002); },
         "its root directory's cluster 70002 is not one of its clusters"},
    };
    // clang-format on
    for (const auto& c : cases) {
        Sector s = fat32_volume();
        c.change(s);
        Geometry g;
        EXPECT_EQ(plat::fat::read_boot_sector(s, 0, kRoom, g), c.why) << c.what;
    }
}

// A hard disk's first sector with these partitions (type, start, sectors).
Sector disk(std::initializer_list<std::array<uint32_t, 3>> partitions, bool signature = true) {
    Sector s{};
    // The table starts at byte 446 and an entry takes 16 bytes, so at most four fit before the
    // signature at 510.
    size_t at = 446;
    for (const auto& p : partitions) {
        s[at + 4] = static_cast<uint8_t>(p[0]);
        put32(s, at + 8, p[1]);
        put32(s, at + 12, p[2]);
        at += 16;
    }
    if (signature) s[510] = 0x55, s[511] = 0xAA;
    return s;
}

TEST(PartitionTable, TakesTheFirstFatPartitionOrTheOneNamed) {
    const struct {
        const char* what;
        Sector mbr;
        // 0 asks for the first partition of a FAT type, another number for that entry whatever its
        // type.
        int number;
        std::string why;
        uint64_t offset, bytes;
    } cases[] = {
        {"FAT16 after a Linux partition", disk({{0x83, 100, 100}, {0x06, 1000, 1000}}), 0, "", 1000 * 512, 1000 * 512},
        {"FAT32 LBA", disk({{0x0C, 63, 1000}}), 0, "", 63 * 512, 1000 * 512},
        {"a hidden FAT16", disk({{0x16, 100, 10}}), 0, "", 100 * 512, 10 * 512},
        {"the one named, whatever its type", disk({{0x06, 100, 10}, {0x83, 200, 10}}), 2, "", 200 * 512, 10 * 512},
        {"cut by the end of the file", disk({{0x06, 100, 1u << 30}}), 1, "", 100 * 512, (1u << 20) - 100 * 512},
        {"none of a FAT type", disk({{0x83, 2048, 100}, {0x07, 4096, 100}}), 0,
         "no FAT primary partition in its partition table", 0, 0},
        {"an empty one named", disk({{0x06, 100, 10}}), 3, "partition 3 is empty", 0, 0},
        {"one of no sectors", disk({{0x06, 100, 0}}), 1, "partition 1 is empty", 0, 0},
        {"one past the end", disk({{0x06, 4096, 10}}), 1, "partition 1 does not start within the file", 0, 0},
        {"one at sector 0", disk({{0x06, 0, 10}}), 1, "partition 1 does not start within the file", 0, 0},
        {"no boot signature", disk({{0x06, 100, 10}}, false), 0, "no partition table in its first sector", 0, 0},
    };
    for (const auto& c : cases) {
        plat::fat::Partition p;
        // The file is taken to be 1 MiB, or 2048 sectors: a start at 4096 lies outside it, and 1
        // << 30 sectors from sector 100 are cut to 1,048,576 - 51,200 = 997,376 bytes.
        EXPECT_EQ(plat::fat::find_partition(c.mbr, c.number, 1u << 20, p), c.why) << c.what;
        EXPECT_EQ(p.offset, c.offset) << c.what;
        EXPECT_EQ(p.bytes, c.bytes) << c.what;
    }
}

}  // namespace
