// The clock DOS reports: the real one, or one fixed at a moment (tests).
#pragma once

#include <ctime>

namespace plat {

// dos_get_date and dos_get_time report that moment; 0 is the real clock.
void fix_dos_clock(std::time_t when);

}  // namespace plat
