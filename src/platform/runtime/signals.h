#pragma once

namespace plat {

// Ctrl-C and Ctrl-\ never end the program (SIGINT, SIGQUIT ignored); SIGTERM
// and SIGHUP give the terminal back and end it; a crash gives the terminal
// back before the previous handler (or the default action) runs.
void install_signal_handling();

}  // namespace plat
