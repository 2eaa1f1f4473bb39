// The main key loop's own state.
#pragma once

#include <cstdint>

extern int16_t first_key_loop;  // nonzero until the loop has run once

void reset_key_loop_state();
