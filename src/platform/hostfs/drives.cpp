/*
 * Holds the one table of drives and the current drive as process-wide state, handed out by
 * reference for callers to change in place.
 */
#include "platform/hostfs/drives.h"

namespace plat {

namespace {

int current = kDriveC;

}  // namespace

std::array<Drive, kDriveCount>& drive_table() {
    static std::array<Drive, kDriveCount> drives;
    return drives;
}

Drive* mapped_drive(int drive) {
    if (drive < 0 || drive >= kDriveCount) return nullptr;
    Drive& slot = drive_table()[drive];
    return slot.mapped() ? &slot : nullptr;
}

int& current_drive() { return current; }

bool is_drive_root(uint64_t dev, uint64_t inode) {
    for (const Drive& drive : drive_table()) {
        // Inode numbers repeat between filesystems, so the device must match too.
        if (drive.mapped() && drive.root_inode == inode && drive.volume.dev == dev) return true;
    }
    return false;
}

}  // namespace plat
