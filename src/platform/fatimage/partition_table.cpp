/*
 * Works out where a partition lies from the bytes of an image's first sector, without touching the
 * file. find_partition checks the signature, decodes an entry and hands it to place, which turns
 * sectors into a byte range and refuses one that starts outside the image. Failure comes back as
 * text, success as an empty string.
 */
#include "platform/fatimage/partition_table.h"

#include <algorithm>
#include <array>

#include "platform/fatimage/little_endian.h"

namespace plat::fat {

namespace {

constexpr size_t kTableAt = 446;
constexpr size_t kTableEntryBytes = 16;
constexpr uint64_t kTableSectorBytes = 512;  // the table counts in sectors of 512 bytes

// FAT12, FAT16 (small, large, LBA), FAT32 (CHS, LBA), and each hidden.
constexpr std::array<uint8_t, 12> kFatTypes = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E, 0x11, 0x14, 0x16, 0x1B, 0x1C, 0x1E};

struct Entry {
    uint8_t type = 0;
    uint64_t start = 0, sectors = 0;
};

Entry entry_of(std::span<const uint8_t, kMbrBytes> mbr, int number) {
    // number must be 1 to 4: partition 1 is at 446, partition 4 at 494, ending at 510 where the
    // signature begins.
    const size_t at = kTableAt + static_cast<size_t>(number - 1) * kTableEntryBytes;
    return {mbr[at + 4], le32(mbr, at + 8), le32(mbr, at + 12)};
}

bool is_fat_type(uint8_t type) { return std::find(kFatTypes.begin(), kFatTypes.end(), type) != kFatTypes.end(); }

std::string place(const Entry& entry, int number, uint64_t image_bytes, Partition& out) {
    const std::string name = "partition " + std::to_string(number);
    if (entry.type == 0 || entry.sectors == 0) return name + " is empty";
    // Start 63 gives 32256; in 64 bits a 32-bit sector number cannot overflow here.
    const uint64_t offset = entry.start * kTableSectorBytes;
    if (entry.start == 0 || offset >= image_bytes) return name + " does not start within the file";
    out.offset = offset;
    // A length running past the end is cut to the file. The check above keeps the subtraction from
    // wrapping.
    out.bytes = std::min(entry.sectors * kTableSectorBytes, image_bytes - offset);
    return "";
}

}  // namespace

bool has_boot_signature(std::span<const uint8_t, kMbrBytes> sector) {
    return sector[510] == 0x55 && sector[511] == 0xAA;
}

std::string find_partition(std::span<const uint8_t, kMbrBytes> mbr, int number, uint64_t image_bytes, Partition& out) {
    out = Partition{};
    if (!has_boot_signature(mbr)) return "no partition table in its first sector";
    // A partition asked for by number is taken whatever its type.
    if (number != 0) return place(entry_of(mbr, number), number, image_bytes, out);
    for (int n = 1; n <= kPrimaryPartitions; ++n) {
        const Entry entry = entry_of(mbr, n);
        // The first match decides, even when place refuses it: later entries are not tried.
        if (is_fat_type(entry.type) && entry.sectors != 0) return place(entry, n, image_bytes, out);
    }
    return "no FAT primary partition in its partition table";
}

}  // namespace plat::fat
