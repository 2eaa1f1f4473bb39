// The command line: presets and the scripted keys of an unattended run.
#pragma once

// Turns DOS break checking off, installs the break and critical-error hooks
// and probes the drives; then reads the options.
void parse_command_line(int argc, char** argv);
