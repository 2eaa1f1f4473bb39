/*
 * Maps a host errno to a DOS code in one switch; the caller supplies what the errno alone cannot
 * tell, namely which part of the path was missing and whether a write was meant.
 */
#include "platform/hostfs/failure.h"

#include <cerrno>

#include "platform/hostfs/dos_codes.h"

namespace plat {

Failure errno_failure(int err, Missing missing, Intent intent) {
    switch (err) {
    // Code 0 would read as success, so a failure reported without an errno still becomes an error.
    case 0: return fault(DOSERR_GENERAL);
    case ENOENT: return fault(missing == Missing::file ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND);
    case ENOTDIR:
    case ENAMETOOLONG: return fault(DOSERR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case EEXIST:
    case EXDEV:
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY: return fault(DOSERR_ACCESS_DENIED);
    case EMFILE:
    case ENFILE: return fault(DOSERR_TOO_MANY_FILES);
    case EBADF: return fault(DOSERR_INVALID_HANDLE);
    case ENOMEM: return fault(kDosErrNoMemory);
    case ENOSPC:
    case EDQUOT: return fault(kDosErrDiskFull);
    case EROFS: return intent == Intent::write ? critical_fault(kDosErrWriteProtect) : fault(DOSERR_ACCESS_DENIED);
    case EIO: return critical_fault(DOSERR_GENERAL);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE: return critical_fault(DOSERR_NOT_READY);
    // An errno not listed is still a failure, but not a critical one.
    default: return fault(DOSERR_GENERAL);
    }
}

}  // namespace plat
