// The attribute bits and error codes DOS reports: what the DOS services
// and the host filesystem machinery under them speak in.
#pragma once

#include <cstdint>

// File attribute bits.
constexpr uint8_t FA_RDONLY = 0x01;
constexpr uint8_t FA_HIDDEN = 0x02;
constexpr uint8_t FA_SYSTEM = 0x04;
constexpr uint8_t FA_LABEL = 0x08;
constexpr uint8_t FA_DIREC = 0x10;
constexpr uint8_t FA_ARCH = 0x20;

// DOS error codes reported by dos_last_error() and by the find calls.
constexpr int DOSERR_FILE_NOT_FOUND = 2;
constexpr int DOSERR_PATH_NOT_FOUND = 3;
constexpr int DOSERR_TOO_MANY_FILES = 4;
constexpr int DOSERR_ACCESS_DENIED = 5;
constexpr int DOSERR_INVALID_HANDLE = 6;
constexpr int DOSERR_NO_MEMORY = 8;  // not enough memory for the call
constexpr int DOSERR_INVALID_DRIVE = 15;
constexpr int DOSERR_NO_MORE_FILES = 18;
constexpr int DOSERR_NOT_READY = 21;  // the drive's root is gone or unreadable
constexpr int DOSERR_GENERAL = 31;    // I/O error and the like
