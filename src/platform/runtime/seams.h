// Places where a build of KOZ made for testing steps in: the unit tests'
// harness (platform/headless/) and the end-to-end tests' build of koz
// (tests/hooks/).  The installed program sets none of them, so each costs
// it one test of a null pointer or a flag.
#pragma once

#include <cstdint>

namespace plat {

// Moments a test may hold the program at.
// clang-format off
enum class HoldPoint : uint8_t {
    find_first,  // a directory is about to be searched: its DOS path ("C:\SUB\*.*")
    open_file,   // a file is about to be opened for reading: its DOS path ("C:\SUB\A.TXT")
    read_file,   // a file is about to be read from an offset
    write_file,  // a stream is about to write its file from an offset
    copy_file,   // a file's old contents are about to be copied from an offset (a backup, an append)
    remove_file,  // a file checked is about to be deleted: its DOS path
};
// clang-format on

struct Seams {
    // Returns when the test lets the program go on.  The path is nullptr
    // for a read, a write or a copy, the offset 0 but for those.
    void (*hold)(HoldPoint where, const char* dos_path, int64_t offset) = nullptr;
    // Test code run at the keyboard: at each poll of a long operation
    // (is_poll) and before each key read.
    void (*before_key)(bool is_poll) = nullptr;
    // Ends the program in place of exit(): a test's run of the whole
    // program in its own process comes back to the test.
    void (*exit)(int code) = nullptr;
    // Once the drives are mapped, before anything is drawn.
    void (*started)() = nullptr;
    // Every write through a stream from dos_fopen fails as on a full disk.
    bool fail_writes = false;
};

Seams& seams();

inline void hold_point(HoldPoint where, const char* dos_path, int64_t offset = 0) {
    if (seams().hold != nullptr) seams().hold(where, dos_path, offset);
}

}  // namespace plat
