// Directories of a FAT volume: their entries as DOS reads them, and the
// way down to a directory by its names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/fatimage/chain.h"
#include "platform/fatimage/dir_entry.h"
#include "platform/fatimage/volume.h"

namespace plat::fat {

// A directory: the root (cluster 0), or the first cluster of a subdirectory.
constexpr uint32_t kRootDirectory = 0;

// The entries of a directory in their stored order, as DOS lists them: up
// to the first unused entry, without deleted entries and the VFAT long
// names, volume labels marked as such; "." and ".." only in a
// subdirectory.  Damaged when its chain is, or when it holds more entries
// than DOS allows a directory (65536).  A directory read lately is not
// read again: the image is never written here, and one that changed on
// the host is read no more (the DOS calls look first).
Fault read_directory(const Volume& volume, uint32_t directory, DirEntries& out);

// The directory the names lead to from the root (DOS names, upper case),
// by their first clusters: the root is kRootDirectory.  Not found when a
// name is missing or no directory; damaged when a directory on the way is,
// or leads outside the volume, back to itself or to one above it.
Fault find_directory(const Volume& volume, std::span<const std::string> names, uint32_t& out);

// The entry of that name in the directory (not a volume label); entries
// that are not found are not_found.
Fault find_entry(const Volume& volume, uint32_t directory, std::string_view name, DirEntry& out);

}  // namespace plat::fat
