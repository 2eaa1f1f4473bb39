/*
 * Turns a host file's mode, name and modification time into DOS attribute bits and packed date and
 * time words. pack_mtime converts to local time and hands it to pack_stamp, which replaces years
 * outside 1980 to 2107 by the nearest end of that range.
 */
#include "platform/dos/dos_stamp.h"

#include <sys/stat.h>

#include "platform/dos.h"

namespace plat {

namespace {

constexpr int kFirstYear = 1980;
// The year has seven bits above the month and day: 1980 + 127.
constexpr int kLastYear = 2107;

constexpr uint16_t pack_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - kFirstYear) << 9) | (month << 5) | day);
}
// Five bits hold the seconds in steps of two: 59 is stored as 29 and reads back as 58.
constexpr uint16_t pack_time(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

constexpr PackedStamp kEarliest{pack_date(kFirstYear, 1, 1), pack_time(0, 0, 0)};
constexpr PackedStamp kLatest{pack_date(kLastYear, 12, 31), pack_time(23, 59, 58)};

}  // namespace

uint8_t dos_attributes(bool directory, mode_t mode, std::string_view host_name) {
    uint8_t attrib = directory ? FA_DIREC : FA_ARCH;
    if ((mode & S_IWUSR) == 0) attrib |= FA_RDONLY;
    if (!host_name.empty() && host_name.front() == '.') attrib |= FA_HIDDEN;
    return attrib;
}

PackedStamp pack_stamp(const std::tm& local) {
    const int year = local.tm_year + 1900;
    if (year < kFirstYear) return kEarliest;
    if (year > kLastYear) return kLatest;
    return {pack_date(year, local.tm_mon + 1, local.tm_mday),
            pack_time(local.tm_hour, local.tm_min, local.tm_sec)};
}

PackedStamp pack_mtime(int64_t seconds) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Fails when the year does not fit a tm; the sign tells which end is nearer.
    if (localtime_r(&when, &local) == nullptr) return seconds < 0 ? kEarliest : kLatest;
    return pack_stamp(local);
}

}  // namespace plat
