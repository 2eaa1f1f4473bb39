#include "platform/dos/helper_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace plat {

namespace {

// More seldom pays: the threads then mostly wait for the same directories.
constexpr unsigned kMostHelpers = 4;

std::atomic<unsigned>& count() {
    static std::atomic<unsigned> helpers{std::clamp(std::thread::hardware_concurrency(), 1u, kMostHelpers + 1) - 1};
    return helpers;
}

}  // namespace

unsigned helper_threads() { return count().load(); }

void set_helper_threads(unsigned helpers) { count().store(helpers); }

}  // namespace plat
