// The device of each drive's files: with a file id, which physical file a
// table entry is (two names of one file are never each other's duplicates).
#pragma once

#include <array>
#include <cstdint>

#include "platform/dos.h"

inline std::array<uint64_t, 26> devices_of_drives() {
    std::array<uint64_t, 26> devices{};
    for (int drive = 0; drive < 26; ++drive) devices[static_cast<size_t>(drive)] = dos_drive_device(drive);
    return devices;
}
