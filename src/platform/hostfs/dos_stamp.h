// What a host entry's metadata looks like to DOS: attribute byte and the
// packed date and time of its modification time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string_view>

namespace plat {

// Directory 0x10, archive 0x20 on files, read-only when the owner may not
// write, hidden for host names starting with a dot.
uint8_t dos_attributes(bool directory, mode_t mode, std::string_view host_name);

struct PackedStamp {
    uint16_t date;  // bits 9-15 years since 1980, 5-8 month, 0-4 day
    uint16_t time;  // bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2
};

// Broken-down local time to DOS form, clamped to what DOS can hold:
// 1 Jan 1980 00:00:00 to 31 Dec 2107 23:59:58.
PackedStamp pack_stamp(const std::tm& local);
// A modification time in seconds since the epoch, in local time.
PackedStamp pack_mtime(int64_t seconds);
// After the time zone changed (TZ set and tzset called): pack_mtime keeps
// what it learnt of the zone's hours.
void forget_local_hours();

}  // namespace plat
