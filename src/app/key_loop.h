// The main key loop: the program's command dispatcher.  Returns to the
// driver on F5 (with a drive to scan) and on Esc.
#pragma once

#include <cstdint>

extern int16_t first_key_loop;  // nonzero until the loop has run once

void key_loop();
