// State of the controlling terminal shared by the files of this folder.
#pragma once

#include <termios.h>
#include <string>
#include <string_view>

namespace plat {

struct TtyState {
    bool open = false;
    bool utf8 = false;         // the locale's codeset is UTF-8
    int colours = 0;           // from the terminal's description
    bool controlling = false;  // the process's own: a change of size sends it SIGWINCH
    std::string term_name;     // the description in use (TERM, or a stand-in)
    termios saved{};           // the user's settings, restored on the way out
};

TtyState& tty();

// Takes fd as the terminal (tty_open does it for /dev/tty or standard
// input; tests for a pseudo-terminal): saves its settings, reads the
// description of $TERM.
bool tty_attach(int fd);

// Writes all of the bytes to the terminal (nothing without one).
void tty_write(std::string_view bytes);

// The screen module tells the emergency restore whether the alternate
// screen is in use.
void note_screen_active(bool active);

// The plain terminal's attributes are unknown again (the screen reset them).
void forget_plain_attr();

}  // namespace plat
