// The interval timer's clock, and the frequency a divisor stands for.
#pragma once

#include <cstdint>

namespace plat {

constexpr unsigned pit_clock_hz = 1193180;

// A program computes divisor = 1193180 / frequency, which loses the
// frequency it asked for.  This gives back the roundest whole frequency that
// yields the divisor (2000 Hz, not 2001, for 596), so that a record shows
// what was asked for; the nearest one when no whole frequency yields it.
// Divisor 0 counts as 65536, as on the timer.
unsigned tone_frequency(uint16_t divisor);

}  // namespace plat
