/*
 * Turns host errno values into DOS error codes and gives failing calls one common ending in
 * report. The last code is kept per thread, so it must be read on the thread whose call failed,
 * while the critical-error hook is shared by the whole process. A thread that has been given a
 * flag sets it instead of running the hook, and run_critical_hook can run the hook afterwards.
 */
#include "platform/dos/dos_errors.h"

#include <atomic>
#include <cerrno>

#include "platform/dos.h"

namespace plat {

namespace {

thread_local int last_error = 0;  // batch reads run calls on other threads
std::atomic<void (*)()> critical_hook{nullptr};
// Set on a batch read's threads: their critical errors are told there.
thread_local std::atomic<bool>* deferred_critical = nullptr;

}  // namespace

Failure errno_failure(int err, Missing missing, Intent intent) {
    switch (err) {
    case 0:
        return fault(DOSERR_GENERAL);
    case ENOENT:
        // ENOENT alone does not tell which part of the path was missing, so the caller has to say.
        return fault(missing == Missing::file ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND);
    case ENOTDIR:
    case ENAMETOOLONG:
        return fault(DOSERR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case EEXIST:
    case EXDEV:
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY:
        return fault(DOSERR_ACCESS_DENIED);
    case EMFILE:
    case ENFILE:
        return fault(DOSERR_TOO_MANY_FILES);
    case EBADF:
        return fault(DOSERR_INVALID_HANDLE);
    case ENOMEM:
        return fault(kDosErrNoMemory);
    case ENOSPC:
    case EDQUOT:
        return fault(kDosErrDiskFull);
    case EROFS:
        return intent == Intent::write ? critical_fault(kDosErrWriteProtect)
                                       : fault(DOSERR_ACCESS_DENIED);
    case EIO:
        return critical_fault(DOSERR_GENERAL);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE:
        return critical_fault(DOSERR_NOT_READY);
    default:
        return fault(DOSERR_GENERAL);
    }
}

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
