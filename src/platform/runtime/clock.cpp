#include "platform/runtime/clock.h"

#include <chrono>
#include <thread>

namespace plat {

namespace {

template <class Clock>
int64_t nanoseconds_of() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t monotonic_ns() { return nanoseconds_of<std::chrono::steady_clock>(); }
int64_t realtime_ns() { return nanoseconds_of<std::chrono::system_clock>(); }

void sleep_until(int64_t monotonic_deadline_ns) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(monotonic_deadline_ns)));
}

}  // namespace plat
