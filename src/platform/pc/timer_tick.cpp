// Interrupt vectors and the timer tick: a thread calls the handler of vector
// 0x1C about 18.2 times a second, as the PC's timer interrupt does.
#include <signal.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/dos.h"
#include "platform/pc/pc_state.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"

namespace {

// The timer's channel 0 divides 1193180 Hz by 65536: 18.2065 ticks a second.
constexpr int64_t tick_numerator_ns = 65536LL * 1'000'000'000LL;
constexpr int64_t tick_denominator = 1193180;
// Deadlines count from a base that moves on every hour or so, which keeps
// the arithmetic in range without letting rounding add up.
constexpr int64_t ticks_per_base = 65536;
// Behind by more than this (the process was stopped): start afresh rather
// than fire a burst of ticks.
constexpr int64_t longest_lag_ns = plat::ns_per_second;

// What the BIOS leaves on the tick vector: a handler that does nothing, so
// a program that chains to the previous handler always finds one.
void bios_tick_stub() {}

struct VectorTable {
    std::array<std::atomic<InterruptHandler>, 256> entries{};
    VectorTable() { entries[TIMER_TICK_VECTOR].store(bios_tick_stub); }
};

std::array<std::atomic<InterruptHandler>, 256>& vectors() {
    static VectorTable table;
    return table.entries;
}

int64_t ticks_duration_ns(int64_t ticks) { return ticks * tick_numerator_ns / tick_denominator; }

void fire_tick() {
    if (InterruptHandler handler = vectors()[TIMER_TICK_VECTOR].load()) handler();
}

void tick_loop(std::stop_token stop, const std::unique_ptr<plat::ClockWaiter>& clock, int64_t base) {
    // Signals are the main thread's: their handlers then never run beside
    // the work they clean up after.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    int64_t ticks = 0;
    for (;;) {
        const int64_t deadline = base + ticks_duration_ns(ticks + 1);
        if (!clock->wait_until(stop, deadline)) return;
        fire_tick();
        ++ticks;
        const int64_t now = plat::monotonic_ns();
        if (now - deadline > longest_lag_ns) {
            base = now;
            ticks = 0;
        } else if (ticks == ticks_per_base) {
            base += ticks_duration_ns(ticks);
            ticks = 0;
        }
    }
}

// Never destroyed: timer_stop must work from routines that run at exit,
// after static objects made later than their registration are gone.
std::jthread& tick_thread() {
    static auto* thread = new std::jthread;
    return *thread;
}

}  // namespace

InterruptHandler dos_get_vector(int number) {
    if (number < 0 || number > 255) return nullptr;
    return vectors()[static_cast<size_t>(number)].load();
}

void dos_set_vector(int number, InterruptHandler handler) {
    if (number < 0 || number > 255) return;
    vectors()[static_cast<size_t>(number)].store(handler);
}

namespace plat {

void fire_ticks(int count) {
    for (int i = 0; i < count; ++i) fire_tick();
}

void timer_start() {
    std::jthread& thread = tick_thread();
    if (thread.joinable()) return;
    thread = std::jthread(tick_loop, std::make_unique<plat::ClockWaiter>(), plat::monotonic_ns());
}

void timer_stop() {
    std::jthread& thread = tick_thread();
    if (thread.joinable()) {
        thread.request_stop();
        thread.join();
    }
    vectors()[TIMER_TICK_VECTOR].store(bios_tick_stub);
}

}  // namespace plat
