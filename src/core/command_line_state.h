// What the command line leaves beside its presets.
#pragma once

#include <cstdint>

// 1 when /l= made this an unattended run.
extern int16_t unattended_run;

void reset_command_line_state();
