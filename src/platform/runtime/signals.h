#pragma once

namespace plat {

// Ctrl-C and Ctrl-\ never end the program (SIGINT, SIGQUIT ignored), nor
// a broken pipe (SIGPIPE ignored: the write fails).  Every other signal that
// ends the process by default runs the cleanups first (the terminal given
// back among them), then ends it as that signal would; a crash goes on to the
// handler that was there before (the sanitizers', or the default action).
void install_signal_handling();

// A routine the signal handlers run before the process ends by a signal
// (async-signal-safe calls only), in the order added; false when no room
// is left.
bool add_signal_cleanup(void (*routine)());

}  // namespace plat
