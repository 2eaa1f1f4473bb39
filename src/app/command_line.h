// The command line: presets of drives, mode and mask, and the scripted keys
// of an unattended run.  Every error ends the program with exit code 1.
#pragma once

#include <cstdint>

#include "core/command_line_state.h"  // unattended_run

// Turns DOS break checking off, installs the break and critical-error hooks
// and probes the drives; then reads the options.  Returns only when every
// argument was accepted.
void parse_command_line(int argc, char** argv);
// The banner, the usage text and the message; exit code 1.
[[noreturn]] void show_usage(const char* message);
