// The drive table: which host directory each DOS drive shows, and the
// current drive.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/hostfs/unique_fd.h"

namespace plat {

constexpr int kDriveCount = 26;
constexpr int kDriveC = 2;
// Longest working directory DOS keeps, drive letter included ("C:\\...").
constexpr size_t kMaxDosDirLength = 67;

// The mounted filesystem a drive shows: entries elsewhere are invisible.
struct Volume {
    uint64_t dev = 0;
    uint64_t mount_id = 0;  // 0 when the kernel does not tell
};

// Disk figures given to a drive in place of its filesystem's, so that any
// size of disk can be shown without one (give_disk_figures).
struct GivenDiskFigures {
    bool given = false;
    int64_t total_bytes = 0;
    int64_t free_bytes = 0;
};

struct Drive {
    UniqueFd root;  // O_PATH descriptor of the root directory
    Volume volume;
    std::string host_root;   // canonical host path of the root
    std::string cwd = "\\";  // DOS working directory without the drive ("\\DOS")
    GivenDiskFigures given_figures;
    bool whole_filesystem = false;  // the root is its filesystem's own root, as far as known
    // The directory the program was started in, given a letter of its own
    // because it lies in no drive given: not scanned unless selected.
    bool shell_directory = false;
    uint64_t root_inode = 0;
    bool mapped() const { return root.valid(); }
};

std::array<Drive, kDriveCount>& drive_table();
// The drive if it is mapped (0 = A), else nullptr.
Drive* mapped_drive(int drive);
int& current_drive();
// Whether the directory is a mapped drive's root.  Every listing leaves
// such a directory out, as it does a mount point: the start directory's
// drive may hold other drives, and no file may show on two.
bool is_drive_root(uint64_t dev, uint64_t inode);

}  // namespace plat
