// How the DOS calls end a failure: the DOS error code left for
// dos_last_error, and the critical errors that call the program's hook first.
#pragma once

#include <atomic>

#include "platform/hostfs/failure.h"

namespace plat {

// Ends a failing call: runs the critical-error hook when the failure is
// critical, records the code for dos_last_error, returns -1.
int report(Failure failure);
void set_last_error(int code);

// On this thread, critical errors set *seen instead of running the hook
// (nullptr: run it again); run_critical_hook runs it.
void defer_critical_errors(std::atomic<bool>* seen);
void run_critical_hook();

// Hooks and flags back to their start state.
void reset_error_state();

}  // namespace plat
