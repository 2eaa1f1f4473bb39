// How the DOS calls fail: the DOS error code left for dos_last_error, and
// the critical errors that call the program's hook first.
#pragma once

#include <atomic>

namespace plat {

// DOS codes used here besides those dos.h names.
constexpr int kDosErrNoMemory = 8;
constexpr int kDosErrInvalidAccess = 12;  // a mode string DOS does not know
constexpr int kDosErrWriteProtect = 19;
constexpr int kDosErrDiskFull = 39;

// The outcome of an internal step: code 0 is success.
struct Failure {
    int code = 0;
    bool critical = false;
    explicit operator bool() const { return code != 0; }
};

inline Failure fault(int code) { return {code, false}; }
inline Failure critical_fault(int code) { return {code, true}; }

// Whether an ENOENT means the last name (a file) or a directory on the way.
enum class Missing { file, path };
// Whether the call meant to change the disk (EROFS is critical only then).
enum class Intent { read, write };

Failure errno_failure(int err, Missing missing, Intent intent);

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
