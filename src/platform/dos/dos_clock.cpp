#include "platform/dos/dos_clock.h"

#include <atomic>
#include <ctime>

#include "platform/dos.h"
#include "platform/headless.h"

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
        timespec real{};
        clock_gettime(CLOCK_REALTIME, &real);
        seconds = real.tv_sec;
        result.hundredths = static_cast<int>(real.tv_nsec / 10'000'000);
    }
    localtime_r(&seconds, &result.local);
    return result;
}

}  // namespace

void reset_fixed_clock() { fixed_clock = 0; }

}  // namespace plat

void headless_set_clock(std::time_t when) { plat::fixed_clock = when; }

void dos_get_date(DosDate* out) {
    const std::tm local = plat::now().local;
    *out = DosDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

void dos_get_time(DosTime* out) {
    const plat::Now current = plat::now();
    *out = DosTime{current.local.tm_hour, current.local.tm_min, current.local.tm_sec,
                   current.hundredths};
}
