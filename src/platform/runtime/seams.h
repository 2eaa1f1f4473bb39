// Places where a build of KOZ made for testing steps in.  The installed
// program sets none of them, so each costs it one test of a null pointer;
// the end-to-end tests' build (tests/hooks/) fills them in.
#pragma once

#include <cstdint>

namespace plat {

// Moments a test may hold the program at, each named by a DOS path.
enum class HoldPoint : uint8_t {
    find_first,  // a directory is about to be searched ("C:\SUB\*.*")
    open_file,   // a file is about to be opened for reading ("C:\SUB\A.TXT")
};

struct Seams {
    // Returns when the test lets the program go on.
    void (*hold)(HoldPoint where, const char* dos_path) = nullptr;
};

Seams& seams();

inline void hold_point(HoldPoint where, const char* dos_path) {
    if (seams().hold != nullptr) seams().hold(where, dos_path);
}

}  // namespace plat
