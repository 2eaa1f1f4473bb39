// The main key loop's own state, which it alone writes
// (core/key_loop_state_writes.h).
#pragma once

#include <cstdint>

extern const int16_t& first_key_loop;  // nonzero until the loop has run once

void reset_key_loop_state();
