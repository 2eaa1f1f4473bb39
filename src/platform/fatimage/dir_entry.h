// A directory entry of a FAT volume, as stored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::fat {

constexpr uint8_t kAttrLabel = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;

// The 8.3 name with its dot ("README.TXT", "."), the attribute, the packed
// time and date, the size and the first cluster.
struct DirEntry {
    std::string name;
    uint8_t attrib = 0;
    uint16_t time = 0, date = 0;
    uint32_t size = 0;
    uint32_t first_cluster = 0;
    uint64_t place = 0;  // of the entry, in bytes from the image file's start

    bool is_label() const { return (attrib & kAttrLabel) != 0; }
    bool is_directory() const { return !is_label() && (attrib & kAttrDirectory) != 0; }
};

// A directory's entries, read once and shared.
using DirEntries = std::shared_ptr<const std::vector<DirEntry>>;

}  // namespace plat::fat
