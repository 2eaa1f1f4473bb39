// Fixtures for the DOS services' tests: the host trees of
// hostfs_test_support.h, drives mapped onto them, and small readers of what
// the drives show.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/hostfs/hostfs_test_support.h"
#include "platform/runtime/runtime.h"

namespace dostest {

// The critical-error hook of the tests that count its calls.
inline int critical_calls = 0;
// Adds to a count that nothing here sets back, so a test compares against a value it set or noted
// first.
inline void count_critical() { ++critical_calls; }

// The last field spells the option as on a command line: letter C and directory /tmp/x give
// "--drive C=/tmp/x".
inline plat::DriveOption drive_option(char letter, const std::string& dir) {
    return {letter, dir, std::string("--drive ") + letter + "=" + dir};
}

// A fresh DOS personality with these drives; "" or the refusal.
inline std::string map_drives(const std::vector<plat::DriveOption>& drives, const std::string& cwd) {
    plat::dos_reset();
    return plat::dos_map_drives(drives, cwd);
}

// The names find-first / find-next report, in order.
inline std::vector<std::string> find_names(const std::string& pattern, int mask) {
    std::vector<std::string> names;
    FindRecord record{};
    for (int result = dos_find_first(pattern.c_str(), mask, &record); result == 0; result = dos_find_next(&record))
        names.emplace_back(record.name);
    return names;
}

// Any refusal by the call comes back as "(none)", so tests can compare one string in both cases.
inline std::string cwd_of(int drive) {
    char buffer[81];
    return dos_get_drive_cwd(drive, buffer, sizeof buffer) == 0 ? buffer : "(none)";
}

// Everything the stream reads.
inline std::string slurp(FILE* stream) {
    std::string content;
    // c is an int so that a byte of 0xFF is not taken for EOF. The stream is left open for the
    // caller to close.
    for (int c; (c = std::fgetc(stream)) != EOF;) content += static_cast<char>(c);
    return content;
}

// Drive numbers counted from A = 0, in line with plat::kDriveC.
constexpr int C = 2, D = 3, E = 4;

}  // namespace dostest
