#include "platform/dos/dos_errors.h"

#include <atomic>

#include "platform/dos.h"

namespace plat {

namespace {

thread_local int last_error = 0;  // batch reads run calls on other threads
std::atomic<void (*)()> critical_hook{nullptr};
// Set on a batch read's threads: their critical errors are told there.
thread_local std::atomic<bool>* deferred_critical = nullptr;

}  // namespace

int report(Failure failure) {
    if (failure.critical) {
        if (deferred_critical != nullptr) deferred_critical->store(true);
        else if (auto hook = critical_hook.load()) hook();
    }
    // Stored after the hook has run, so DOS calls made inside the hook cannot replace the code of
    // the call that failed.
    last_error = failure.code;
    return -1;
}

void set_last_error(int code) { last_error = code; }

void defer_critical_errors(std::atomic<bool>* seen) { deferred_critical = seen; }

void run_critical_hook() {
    if (auto hook = critical_hook.load()) hook();
}

// Clears the calling thread's code only, and leaves a deferral set by defer_critical_errors in
// place.
void reset_error_state() {
    last_error = 0;
    critical_hook = nullptr;
}

}  // namespace plat

int dos_last_error() { return plat::last_error; }

void dos_set_critical_error_hook(void (*hook)()) { plat::critical_hook = hook; }
