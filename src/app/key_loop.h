// The main key loop: the program's command dispatcher.  Returns to the
// driver on F5 (with a drive to scan) and on Esc.
#pragma once

#include <cstdint>

#include "core/key_loop_state.h"  // first_key_loop

void key_loop();

// The loop's two steps, also for tests: what it does each time it starts,
// and one key served as a pass serves it (true when the loop would return
// to the driver).  Each pass begins with draw_cursor_bar.
void key_loop_enter();
bool key_loop_serve(uint16_t key);
