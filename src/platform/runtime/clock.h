// The clocks the platform reads, as nanosecond counts, so that no part of it
// does seconds-and-nanoseconds arithmetic of its own.  Reading them costs a
// few tens of nanoseconds (no system call).  Tests may hold them still
// (hold_clocks).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <stop_token>

namespace plat {

int64_t monotonic_ns();  // steady: waits and intervals
int64_t realtime_ns();   // the wall clock
// Waits until the monotonic clock reaches the deadline (signals do not cut
// it short); at once while the clocks are held.
void sleep_until(int64_t monotonic_deadline_ns);

// A thread that waits for deadlines on the monotonic clock (the timer's),
// keeping pace with it also while a test holds it: made before the thread
// starts, it counts as busy until the thread first waits, so that a test
// that moves the held clock on learns when what fell due has been done.
class ClockWaiter {
public:
    ClockWaiter();
    ~ClockWaiter();
    ClockWaiter(const ClockWaiter&) = delete;
    ClockWaiter& operator=(const ClockWaiter&) = delete;
    // true once the clock reaches the deadline, false when a stop is requested.
    bool wait_until(std::stop_token stop, int64_t monotonic_deadline_ns);

private:
    bool busy_ = true;  // woken for a deadline and not waiting again yet
};

// While held, both clocks stand still where they were, delays end at once,
// and time passes only by advance_held_clocks, which returns once every
// ClockWaiter has been woken for what fell due (tests).
void hold_clocks(bool on);
void advance_held_clocks(int milliseconds);

constexpr int64_t ns_per_ms = 1'000'000;
constexpr int64_t ns_per_second = 1'000'000'000;

// A file's modification and status change times, in nanoseconds.
inline int64_t modified_ns(const struct stat& st) {
    return int64_t{st.st_mtim.tv_sec} * ns_per_second + st.st_mtim.tv_nsec;
}
inline int64_t changed_ns(const struct stat& st) {
    return int64_t{st.st_ctim.tv_sec} * ns_per_second + st.st_ctim.tv_nsec;
}

}  // namespace plat
