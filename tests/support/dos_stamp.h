// Dates and times packed as DOS keeps them in a directory entry.
#pragma once

#include <cstdint>

constexpr uint16_t dos_date(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// In two-second steps: an odd second is the one before.
constexpr uint16_t dos_time(int hour, int minute, int second) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}
