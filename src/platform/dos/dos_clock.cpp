/*
 * Answers the DOS date and time calls from a single reading of the host's real clock, or from a
 * moment fixed beforehand, broken down in the host's local time zone.
 */
#include "platform/dos/dos_clock.h"

#include <atomic>
#include <ctime>

#include "platform/dos.h"
#include "platform/runtime/clock.h"

namespace plat {

namespace {

std::atomic<std::time_t> fixed_clock{0};

struct Now {
    std::tm local{};
    int hundredths = 0;
};

Now now() {
    Now result;
    std::time_t seconds = fixed_clock.load();
    if (seconds == 0) {
        const int64_t real = realtime_ns();
        seconds = static_cast<std::time_t>(real / ns_per_second);
        // Whole hundredths within the second: 1,234,567,890 ns leaves 234,567,890, which gives 23.
        // A fixed moment skips this branch and reports 0 hundredths.
        result.hundredths = static_cast<int>(real % ns_per_second / (10 * ns_per_ms));
    }
    localtime_r(&seconds, &result.local);
    return result;
}

}  // namespace

void fix_dos_clock(std::time_t when) { fixed_clock = when; }

}  // namespace plat

void dos_get_date(DosDate* out) {
    const std::tm local = plat::now().local;
    *out = DosDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

void dos_get_time(DosTime* out) {
    const plat::Now current = plat::now();
    *out = DosTime{current.local.tm_hour, current.local.tm_min, current.local.tm_sec, current.hundredths};
}
