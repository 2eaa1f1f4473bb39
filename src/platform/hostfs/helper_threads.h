// How many threads of its own the DOS personality reads with, besides the
// program's: reading ahead of walks, and batch reads.
#pragma once

namespace plat {

// One less than the cores, at most four; 0 (all on the caller's thread)
// on a single core.
unsigned helper_threads();
// For tests: another count from now on.
void set_helper_threads(unsigned count);

// Called first on a helper thread: signals are the main thread's to take.
void leave_signals_to_the_main_thread();

}  // namespace plat
