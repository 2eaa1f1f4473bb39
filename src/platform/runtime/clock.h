// The clocks the platform reads, as nanosecond counts, so that no part of it
// does seconds-and-nanoseconds arithmetic of its own.  Reading them costs a
// few tens of nanoseconds (no system call).
#pragma once

#include <cstdint>

namespace plat {

int64_t monotonic_ns();  // steady: waits and intervals
int64_t realtime_ns();   // the wall clock
// Waits until the monotonic clock reaches the deadline (signals do not cut it short).
void sleep_until(int64_t monotonic_deadline_ns);

constexpr int64_t ns_per_ms = 1'000'000;
constexpr int64_t ns_per_second = 1'000'000'000;

}  // namespace plat
