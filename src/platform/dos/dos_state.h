// The drive table and the other state of the DOS personality, shared by its
// files; plus the break hook entry for the platform's SIGINT handling.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/dos/unique_fd.h"

namespace plat {

constexpr int kDriveCount = 26;
constexpr int kDriveC = 2;
// Longest working directory DOS keeps, drive letter included ("C:\...").
constexpr size_t kMaxDosDirLength = 67;

// The mounted filesystem a drive shows: entries elsewhere are invisible.
struct Volume {
    uint64_t dev = 0;
    uint64_t mount_id = 0;  // 0 when the kernel does not tell
};

// Disk figures a test gives a drive in place of its filesystem's, so that
// any size of disk can be shown without one (see set_test_disk_figures).
struct TestDiskFigures {
    bool given = false;
    int64_t total_bytes = 0;
    int64_t free_bytes = 0;
};

struct Drive {
    UniqueFd root;           // O_PATH descriptor of the root directory
    Volume volume;
    std::string host_root;   // canonical host path of the root
    std::string cwd = "\\";  // DOS working directory without the drive ("\DOS")
    TestDiskFigures test_figures;
    bool whole_filesystem = false;  // the root is its filesystem's own root, as far as known
    bool mapped() const { return root.valid(); }
};

std::array<Drive, kDriveCount>& drive_table();
// The drive if it is mapped (0 = A), else nullptr.
Drive* mapped_drive(int drive);
int& current_drive();

// Calls the hook set with dos_set_break_hook, if any; returns whether one
// was called.  Safe from a signal handler when the hook is.
bool dos_call_break_hook();

// No drives, drive C: current, break checking on, no break hook.
void reset_drive_state();

// What dos_get_disk_free reports for a mapped drive (0 = A) from now on:
// these byte counts in the clusters of its filesystem.  For tests only:
// the end-to-end tests set them with KOZ_TEST_DISK_FIGURES (read at
// start-up, see take_test_disk_figures), the unit tests through
// headless_start.  False for a drive that is not mapped.
bool set_test_disk_figures(int drive, int64_t total_bytes, int64_t free_bytes);
// Applies "C=TOTAL:FREE,D=TOTAL:FREE" (bytes); items that do not read so
// are passed over.
void take_test_disk_figures(const char* text);

}  // namespace plat
