// The platform's own command-line options (--drive, --mono, --host-list,
// --host-list0, --list-exists, --keep, --exclude, --min-size, --help, --version).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A --drive option (or a test's drive), before validation.
struct DriveOption {
    char letter;           // as given; validated by dos_map_drives
    std::string host_dir;  // as given; relative to cwd
    std::string option;    // the option's text, for messages ("--drive D=/tmp/x")
};

struct PlatformOptions {
    std::vector<DriveOption> drives;
    bool mono = false;
    bool help = false;
    bool version = false;
    std::string host_list;       // FILE of --host-list or --host-list0, as given ("-": standard output); "" for none
    bool host_list_nul = false;  // --host-list0: NUL-ended records rather than JSON Lines
    std::vector<std::string> excludes;  // --exclude patterns, in order
    int64_t min_size = 0;               // --min-size in bytes; 0 for none
    char list_exists = 0;               // --list-exists: 'A' (append) or 'W' (write over); 0 for none
    std::string keep;                   // RULE of --keep: first, oldest, newest or shortest; "" for none
    std::string error;                  // one line naming the bad option; empty when all were good
};

// Reads and removes every argument beginning with "--" (with the value of
// --drive, --host-list, --host-list0, --list-exists, --keep, --exclude and --min-size) from argv; the program's own arguments keep their order.
// Returns the options found; argc is updated.
PlatformOptions take_platform_options(int& argc, char** argv);

// The text of --help, made by the build from the manual page (doc/koz.1).
extern const char* const platform_usage_text;
extern const char* const platform_version_text;

}  // namespace plat
