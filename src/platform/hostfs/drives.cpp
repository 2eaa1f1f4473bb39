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

}  // namespace plat
