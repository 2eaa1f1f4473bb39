// Running a program and collecting what it printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProcessResult {
    int exit_code = -1;  // -1 when it did not exit normally
    int signal = 0;      // the signal that ended it, if any
    std::string out;
    std::string err;
};

// Where the program's standard output or error goes.
enum class Sink {
    captured,     // into ProcessResult
    closed,       // no descriptor at all
    broken_pipe,  // a pipe nobody reads: writes raise SIGPIPE, or fail with EPIPE
    full_device,  // /dev/full: writes fail with ENOSPC
};

struct ProcessOptions {
    std::string cwd;                   // empty: ours
    std::vector<std::string> env_add;  // "NAME=value" added to our environment
    bool detach_terminal = true;       // new session, so it has no controlling terminal
    Sink out = Sink::captured;
    Sink err = Sink::captured;
    uint64_t address_space = 0;  // bytes it may map (RLIMIT_AS); 0: as ours
    // Descriptors it may have open (RLIMIT_NOFILE), its standard streams
    // among them and nothing else open; 0: as ours.
    uint64_t open_files = 0;
    // The user and group it runs as, with no other groups (we are root); -1: ours.
    int user = -1;
};

// Runs argv[0] (searched on PATH) with standard input closed.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});
