#include "platform/hostfs/helper_threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace plat {

namespace {

// More seldom pays: the threads then mostly wait for the same directories.
constexpr unsigned kMostHelpers = 4;

// The cores this process may run on (taskset, cpusets), not all there are.
unsigned usable_cores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::thread::hardware_concurrency();
}

std::atomic<unsigned>& count() {
    static std::atomic<unsigned> helpers{std::clamp(usable_cores(), 1u, kMostHelpers + 1) - 1};
    return helpers;
}

}  // namespace

unsigned helper_threads() { return count().load(); }

void set_helper_threads(unsigned helpers) { count().store(helpers); }

void leave_signals_to_the_main_thread() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace plat
