// What the command line leaves beside its presets; the command line (app)
// alone writes it, through core/command_line_state_writes.h.
#pragma once

#include <cstdint>

// 1 when /l= made this an unattended run.
extern const int16_t& unattended_run;

void reset_command_line_state();
