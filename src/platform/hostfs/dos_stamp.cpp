#include "platform/hostfs/dos_stamp.h"

#include <sys/stat.h>

#include <array>
#include <atomic>

#include "platform/hostfs/dos_codes.h"

namespace plat {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

constexpr uint16_t pack_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - kFirstYear) << 9) | (month << 5) | day);
}
constexpr uint16_t pack_time(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

constexpr PackedStamp kEarliest{pack_date(kFirstYear, 1, 1), pack_time(0, 0, 0)};
constexpr PackedStamp kLatest{pack_date(kLastYear, 12, 31), pack_time(23, 59, 58)};

PackedStamp pack_by_localtime(int64_t seconds) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return seconds < 0 ? kEarliest : kLatest;
    return pack_stamp(local);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and
// back (the civil-date algorithms of H. Hinnant).
int64_t days_from_civil(int64_t year, int month, int day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t of_era = year - era * 400;
    const int64_t of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t days = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
    return era * 146097 + days - 719468;
}

std::tm civil_from_local(int64_t local) {
    const int64_t days = (local >= 0 ? local : local - 86399) / 86400;
    const int64_t second = local - days * 86400;
    const int64_t shifted = days + 719468;
    const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const int64_t of_era = shifted - era * 146097;
    const int64_t year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
    const int64_t of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t month_index = (5 * of_year + 2) / 153;
    const int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    std::tm out{};
    out.tm_year = static_cast<int>(year_of_era + era * 400 + (month <= 2) - 1900);
    out.tm_mon = static_cast<int>(month - 1);
    out.tm_mday = static_cast<int>(of_year - (153 * month_index + 2) / 5 + 1);
    out.tm_hour = static_cast<int>(second / 3600);
    out.tm_min = static_cast<int>(second / 60 % 60);
    out.tm_sec = static_cast<int>(second % 60);
    return out;
}

// A time as seconds since 1970-01-01 00:00 of the local calendar.
bool local_seconds(int64_t seconds, int64_t& local) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&when, &tm) == nullptr) return false;
    local = days_from_civil(int64_t{tm.tm_year} + 1900, tm.tm_mon + 1, tm.tm_mday) * 86400 + tm.tm_hour * 3600 +
            tm.tm_min * 60 + tm.tm_sec;
    return true;
}

// A listing packs the time of each entry, and localtime_r costs as much as
// a good part of the entry's status call.  A zone's offset changes seldom
// and never twice within an hour: an hour whose last second is as far from
// its first in local time as in UTC has one offset throughout (a change of
// offset, or a leap second, in it would show), and its times are its
// first second's local time plus the seconds since.  Hours are kept per
// thread, so the threads reading ahead share nothing.
struct LocalHour {
    int64_t hour = -1;
    int64_t local_start = 0;
    uint64_t zone = 0;
    bool uniform = false;  // else each time of it is asked of localtime_r
};
constexpr int64_t kHourSeconds = 3600;
constexpr int64_t kKeptHoursFrom = 0;                  // 1970
constexpr int64_t kKeptHoursUntil = int64_t{1} << 33;  // 2242: past all DOS shows
constexpr size_t kKeptHours = 64;

std::atomic<uint64_t> zone_generation{1};

bool local_of_hour(int64_t seconds, int64_t& local) {
    thread_local std::array<LocalHour, kKeptHours> hours;
    const int64_t hour = seconds / kHourSeconds;
    const uint64_t zone = zone_generation.load(std::memory_order_relaxed);
    LocalHour& kept = hours[static_cast<size_t>(hour) % kKeptHours];
    if (kept.hour != hour || kept.zone != zone) {
        int64_t first = 0, last = 0;
        const int64_t start = hour * kHourSeconds;
        const bool uniform = local_seconds(start, first) && local_seconds(start + kHourSeconds - 1, last) &&
                             last - first == kHourSeconds - 1;
        kept = {hour, first, zone, uniform};
    }
    local = kept.local_start + seconds % kHourSeconds;
    return kept.uniform;
}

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
    return {pack_date(year, local.tm_mon + 1, local.tm_mday), pack_time(local.tm_hour, local.tm_min, local.tm_sec)};
}

PackedStamp pack_mtime(int64_t seconds) {
    int64_t local = 0;
    if (seconds < kKeptHoursFrom || seconds >= kKeptHoursUntil || !local_of_hour(seconds, local))
        return pack_by_localtime(seconds);
    return pack_stamp(civil_from_local(local));
}

void forget_local_hours() { zone_generation.fetch_add(1, std::memory_order_relaxed); }

}  // namespace plat
