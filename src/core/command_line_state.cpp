#include "core/command_line_state.h"

#include "core/command_line_state_writes.h"

namespace writable {

int16_t unattended_run;

}  // namespace writable

const int16_t& unattended_run = writable::unattended_run;

void reset_command_line_state() { writable::unattended_run = 0; }

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool command_line_state_started = (reset_command_line_state(), true);

}  // namespace
