/*
 * Reads directories from the image into lists of entries, finds names in them and walks a path
 * down from the root. A directory is known by its first cluster, or 0 for the root; its bytes are
 * located through the fixed root region or the cluster chain, read region by region and decoded 32
 * bytes at a time. Finished lists go into a small cache inside the volume, guarded by its mutex,
 * and later lookups share them.
 */
#include "platform/fatimage/directory.h"

#include <algorithm>
#include <mutex>

#include "platform/fatimage/little_endian.h"

namespace plat::fat {

namespace {

constexpr size_t kEntryBytes = 32;
constexpr uint64_t kMostDirectoryBytes = 65536 * kEntryBytes;
constexpr uint8_t kDeleted = 0xE5;
constexpr uint8_t kStoredE5 = 0x05;  // a first byte 0xE5 is stored so
constexpr uint8_t kLongName = 0x0F;

std::string trimmed(std::span<const uint8_t> field) {
    size_t length = field.size();
    while (length > 0 && field[length - 1] == ' ') --length;
    return std::string(reinterpret_cast<const char*>(field.data()), length);
}

// Changes ASCII letters only, whatever the locale; bytes from 0x80 up must match exactly.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(std::string_view stored, std::string_view wanted) {
    const auto same = [](char a, char b) { return upper(a) == upper(b); };
    return stored.size() == wanted.size() && std::equal(stored.begin(), stored.end(), wanted.begin(), same);
}

// One stored entry; false for one DOS does not show (deleted, long name,
// no name at all).
bool entry_of(const Volume& volume, std::span<const uint8_t> raw, uint64_t place, DirEntry& out) {
    const uint8_t attrib = raw[11];
    // 0x0F includes the label bit, so pieces of long names must be dropped here or they would pass
    // for volume labels.
    if (raw[0] == kDeleted || (attrib & 0x3F) == kLongName) return false;
    std::string base = trimmed(raw.first(8));
    if (base.empty()) return false;
    // Comes after the deleted test, which looks at the raw byte, so a name that really begins with
    // 0xE5 is kept.
    if (static_cast<uint8_t>(base[0]) == kStoredE5) base[0] = static_cast<char>(kDeleted);
    const std::string ext = trimmed(raw.subspan(8, 3));
    out.name = ext.empty() ? base : base + "." + ext;
    out.attrib = attrib & 0x3F;
    out.time = le16(raw, 22);
    out.date = le16(raw, 24);
    out.size = le32(raw, 28);
    // Bytes 20 and 21 count on FAT32 only. With high 1 and a low half of 0x1170 the cluster is
    // 0x11170, or 70,000.
    const uint32_t high = volume.geometry.type == FatType::fat32 ? le16(raw, 20) : 0;
    out.first_cluster = high << 16 | le16(raw, 26);
    out.place = place;
    return true;
}

// The directory's bytes, and where each of them lies in the image.
struct Region {
    uint64_t offset;
    uint64_t bytes;
};

Fault regions_of(const Volume& volume, uint32_t directory, std::vector<Region>& out) {
    const Geometry& g = volume.geometry;
    out.clear();
    // The root of FAT12 and FAT16 lies outside the clusters and has no chain to follow.
    if (directory == kRootDirectory && g.type != FatType::fat32) {
        out.push_back({g.root_offset, uint64_t{g.root_entries} * kEntryBytes});
        return Fault::none;
    }
    const uint32_t first = directory == kRootDirectory ? g.root_cluster : directory;
    // 2 MiB of entries: 4096 clusters of 512 bytes, or 512 of 4 KiB. The limit also stops a chain
    // that loops.
    const uint64_t most = std::max<uint64_t>(1, kMostDirectoryBytes / g.cluster_bytes());
    std::vector<Run> runs;
    if (Fault fault = follow_chain(volume, first, most, true, runs); fault != Fault::none) return fault;
    for (const Run& run : runs) out.push_back({g.cluster_offset(run.cluster), uint64_t{run.count} * g.cluster_bytes()});
    return Fault::none;
}

bool is_dot(std::string_view name) { return name == "." || name == ".."; }

constexpr size_t kRecentDirectories = 8;

DirEntries recent_directory(const Volume& volume, uint32_t directory) {
    std::lock_guard lock(volume.recent.mutex);
    for (const auto& [cluster, entries] : volume.recent.by_cluster)
        if (cluster == directory) return entries;
    return nullptr;
}

void keep_directory(const Volume& volume, uint32_t directory, const DirEntries& entries) {
    std::lock_guard lock(volume.recent.mutex);
    auto& kept = volume.recent.by_cluster;
    // The oldest addition goes first; a hit in recent_directory does not renew its place. A caller
    // that still holds the dropped list keeps it alive through its shared pointer.
    if (kept.size() == kRecentDirectories) kept.erase(kept.begin());
    kept.emplace_back(directory, entries);
}

Fault read_entries(const Volume& volume, uint32_t directory, std::vector<DirEntry>& out) {
    std::vector<Region> regions;
    if (Fault fault = regions_of(volume, directory, regions); fault != Fault::none) return fault;
    std::vector<uint8_t> bytes;
    for (const Region& region : regions) {
        bytes.resize(region.bytes);
        if (!read_image(volume, region.offset, bytes.data(), bytes.size())) return Fault::unreadable;
        for (size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
            const std::span<const uint8_t> raw(bytes.data() + at, kEntryBytes);
            if (raw[0] == 0) return Fault::none;  // no entry follows the first unused one
            DirEntry entry;
            if (!entry_of(volume, raw, region.offset + at, entry)) continue;
            if (directory == kRootDirectory && is_dot(entry.name)) continue;
            out.push_back(std::move(entry));
        }
    }
    return Fault::none;
}

}  // namespace

Fault read_directory(const Volume& volume, uint32_t directory, DirEntries& out) {
    // An empty directory is kept as a pointer to an empty vector, so null means not cached. After
    // a fault out stays null and nothing is kept, so the next call reads the image again.
    out = recent_directory(volume, directory);
    if (out) return Fault::none;
    auto entries = std::make_shared<std::vector<DirEntry>>();
    if (Fault fault = read_entries(volume, directory, *entries); fault != Fault::none) return fault;
    out = std::move(entries);
    // Passes out, since entries is null once moved from.
    keep_directory(volume, directory, out);
    return Fault::none;
}

Fault find_entry(const Volume& volume, uint32_t directory, std::string_view name, DirEntry& out) {
    DirEntries entries;
    if (Fault fault = read_directory(volume, directory, entries); fault != Fault::none) return fault;
    for (const DirEntry& entry : *entries) {
        // The first match wins. Labels are skipped because one may bear the same name as a file.
        if (!entry.is_label() && same_name(entry.name, name)) {
            out = entry;
            return Fault::none;
        }
    }
    return Fault::not_found;
}

Fault find_directory(const Volume& volume, std::span<const std::string> names, uint32_t& out) {
    const Geometry& g = volume.geometry;
    const uint32_t root = g.type == FatType::fat32 ? g.root_cluster : kRootDirectory;
    // First clusters from the root down to the current directory. Below the root, a "." or ".."
    // among the names would lead back into this list or to cluster 0 and count as damage, so paths
    // must come with them resolved.
    std::vector<uint32_t> above = {root};
    uint32_t current = kRootDirectory;
    for (const std::string& name : names) {
        DirEntry entry;
        if (Fault fault = find_entry(volume, current, name, entry); fault != Fault::none) return fault;
        if (!entry.is_directory()) return Fault::not_found;
        // A directory that starts nowhere, or where one above it does (the
        // root included), is damage.
        const uint32_t cluster = entry.first_cluster;
        if (std::find(above.begin(), above.end(), cluster) != above.end() || !g.is_cluster(cluster))
            return Fault::damaged;
        above.push_back(cluster);
        current = cluster;
    }
    out = current;
    return Fault::none;
}

}  // namespace plat::fat
