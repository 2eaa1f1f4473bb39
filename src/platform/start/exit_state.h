// How the platform ends (shared by start-up, exit and the test harness).
#pragma once

#include <string>

namespace plat {

// Runs the routines registered with dos_atexit, last first, each once.
void run_exit_routines();
void clear_exit_routines();
// Everything the platform does when the process ends normally.
void platform_shutdown();
// The lines noted with dos_note_at_exit, each ended by a line feed.
std::string exit_notes_text();
void clear_exit_notes();

}  // namespace plat
