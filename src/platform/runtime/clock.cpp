/*
 * Reads the steady and wall clocks in nanoseconds, or two stored times in their place while a test
 * holds them. One mutex guards the stored times, the waiters' deadlines and the count of busy
 * waiters. An advance moves both times and then blocks until the waiters are waiting for later
 * deadlines, so a woken waiter has to call wait_until again or be destroyed.
 */
#include "platform/runtime/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

namespace {

template <class Clock>
int64_t nanoseconds_of() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The clocks as a test holds them, and the waiters that keep pace.
struct Hold {
    std::atomic<bool> on{false};
    std::mutex mutex;
    std::condition_variable_any changed;  // held, let go, moved on, or a waiter's state
    int64_t monotonic = 0;
    int64_t realtime = 0;
    std::vector<int64_t> deadlines;  // of the waiters waiting on the held clock
    int busy = 0;                    // waiters that are not waiting
};

Hold& hold() {
    static Hold state;
    return state;
}

// Every waiter waits on the held clock for a deadline still ahead of it.
bool caught_up(const Hold& h) {
    return h.busy == 0 && std::all_of(h.deadlines.begin(), h.deadlines.end(),
                                      [&](int64_t deadline) { return deadline > h.monotonic; });
}

}  // namespace

int64_t monotonic_ns() {
    Hold& h = hold();
    if (h.on.load(std::memory_order_relaxed)) {
        std::lock_guard lock(h.mutex);
        // The hold may have ended between the unlocked look and the lock, so the flag is read
        // again before the held time is used.
        if (h.on) return h.monotonic;
    }
    return nanoseconds_of<std::chrono::steady_clock>();
}

int64_t realtime_ns() {
    Hold& h = hold();
    if (h.on.load(std::memory_order_relaxed)) {
        std::lock_guard lock(h.mutex);
        if (h.on) return h.realtime;
    }
    return nanoseconds_of<std::chrono::system_clock>();
}

void sleep_until(int64_t monotonic_deadline_ns) {
    if (hold().on.load(std::memory_order_relaxed)) return;
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(monotonic_deadline_ns)));
}

ClockWaiter::ClockWaiter() {
    Hold& h = hold();
    std::lock_guard lock(h.mutex);
    h.busy += 1;
}

ClockWaiter::~ClockWaiter() {
    Hold& h = hold();
    std::lock_guard lock(h.mutex);
    if (busy_) h.busy -= 1;
    h.changed.notify_all();
}

bool ClockWaiter::wait_until(std::stop_token stop, int64_t monotonic_deadline_ns) {
    Hold& h = hold();
    std::unique_lock lock(h.mutex);
    busy_ = false;
    // The waiter must be busy on entry, since the count drops unconditionally: no call may follow
    // one that returned false.
    h.busy -= 1;
    h.changed.notify_all();
    const auto real_deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(monotonic_deadline_ns));
    while (!stop.stop_requested()) {
        if (!h.on) {
            if (nanoseconds_of<std::chrono::steady_clock>() >= monotonic_deadline_ns) break;
            h.changed.wait_until(lock, stop, real_deadline, [&] { return h.on.load(); });
            continue;
        }
        h.deadlines.push_back(monotonic_deadline_ns);
        h.changed.notify_all();
        // A deadline that has fallen due stays listed until this thread has the mutex again, and
        // without a stop the busy count rises before the mutex is released, so an advance cannot
        // take the waiter for caught up in between.
        h.changed.wait(lock, stop, [&] { return !h.on || h.monotonic >= monotonic_deadline_ns; });
        h.deadlines.erase(std::find(h.deadlines.begin(), h.deadlines.end(), monotonic_deadline_ns));
        if (h.on && h.monotonic >= monotonic_deadline_ns) break;
    }
    if (stop.stop_requested()) return false;
    busy_ = true;
    h.busy += 1;
    return true;
}

void hold_clocks(bool on) {
    Hold& h = hold();
    std::lock_guard lock(h.mutex);
    // Holding again while already held keeps the advanced times.
    if (on && !h.on) {
        h.monotonic = nanoseconds_of<std::chrono::steady_clock>();
        h.realtime = nanoseconds_of<std::chrono::system_clock>();
    }
    h.on = on;
    h.changed.notify_all();
}

void advance_held_clocks(int milliseconds) {
    Hold& h = hold();
    std::unique_lock lock(h.mutex);
    if (!h.on) return;
    h.monotonic += milliseconds * ns_per_ms;
    h.realtime += milliseconds * ns_per_ms;
    h.changed.notify_all();
    // With a deadline 55 ms ahead and no waiter busy, an advance of 54 returns at once; 1 more
    // makes 55 > 55 false, and this blocks until the waiter waits for a later time.
    h.changed.wait(lock, [&] { return !h.on || caught_up(h); });
}

}  // namespace plat
