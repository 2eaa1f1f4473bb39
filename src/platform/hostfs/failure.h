// How a step of the host filesystem machinery fails: the DOS error code it
// comes to, and whether DOS would raise it as a critical error.
#pragma once

#include "platform/hostfs/dos_codes.h"

namespace plat {

// DOS codes used here besides those dos_codes.h names.
constexpr int kDosErrNoMemory = DOSERR_NO_MEMORY;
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

}  // namespace plat
