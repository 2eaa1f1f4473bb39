// State shared by the parts of the platform layer (not part of its interface).
#pragma once

#include <string>
#include <vector>

namespace plat {

struct Runtime {
    bool headless = true;       // no terminal: screen in memory, keys scripted (else Esc)
    bool mono = false;          // the adapter in use is monochrome
    bool exit_trapped = false;  // dos_exit throws HeadlessExit (tests)
    int tty_fd = -1;            // the controlling terminal, -1 without one
    bool screen_active = false; // the kit runs: the terminal shows video memory
    bool keys_lost = false;     // the terminal could no longer be read: every key read gives Esc
    bool console_script = false;  // headless: the script is a person's typing (tests)
};

Runtime& runtime();

// The process's working directory as a host path ("" when it cannot be read).
std::string current_host_directory();

// A --drive option (or a test's drive), before validation.
struct DriveOption {
    char letter;           // as given; validated by dos_map_drives
    std::string host_dir;  // as given; relative to cwd
    std::string option;    // the option's text, for messages ("--drive D=/tmp/x")
};

// Resets of each service to its start state (headless_start calls them all).
// dos_map_drives returns "" or a one-line message naming the bad option.
std::string dos_map_drives(const std::vector<DriveOption>& drives, const std::string& cwd);
void dos_reset();        // no drives, no open searches, empty caches, hooks cleared, no host list
void dos_forget_caches();  // the same drives, but no open searches and empty caches
void video_reset();      // both screens blank (0x0720), cursor at (0,0), default shape
void console_reset();    // window = whole screen, attribute 0x07, captured text cleared
void winkit_reset();     // no windows, default palette, kit not started
void keyboard_reset();   // BIOS buffer and script empty
void speaker_reset();    // ports idle, tone record cleared, clock zero now
void timer_stop();       // the tick thread stops; vector 0x1C back to the BIOS's do-nothing handler
void timer_start();      // the tick thread runs (calls vector 0x1C ~18.2 times a second)

}  // namespace plat
