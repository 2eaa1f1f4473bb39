// State shared by the parts of the platform layer (not part of its interface).
#pragma once

#include <string>

namespace plat {

struct Runtime {
    bool headless = true;         // no terminal: screen in memory, keys scripted (else Esc)
    bool mono = false;            // the adapter in use is monochrome
    int tty_fd = -1;              // the controlling terminal, -1 without one
    bool screen_active = false;   // the kit runs: the terminal shows video memory
    bool keys_lost = false;       // the terminal could no longer be read: every key read gives Esc
    bool console_script = false;  // headless: the script is a person's typing (tests)
};

Runtime& runtime();

// The process's working directory as a host path ("" when it cannot be read).
std::string current_host_directory();

}  // namespace plat
