// The clock DOS reports: the real one, or the one a test fixed.
#pragma once

namespace plat {

// Back to the real clock.
void reset_fixed_clock();

}  // namespace plat
