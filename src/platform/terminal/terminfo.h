// The terminal's description (terminfo), read once when the terminal opens.
// ncurses keeps one description per screen; this is the one the plain
// terminal uses before and after the kit's screen, kept apart so that
// deleting that screen cannot take it away.
#pragma once

#include <string>

namespace plat::terminfo {

// Reads the description of the named terminal type for the terminal on fd.
bool load(const char* term_name, int fd);
bool loaded();
// Whether the named terminal type has a description (checked before a
// screen is made: ncurses leaks a little when making one fails).
bool known(const char* term_name);
// Makes the plain terminal's description current again (after a screen).
void select();

// A string capability with its padding removed; "" when the terminal has none.
std::string string_capability(const char* name);
// The same with one or two numeric parameters filled in.
std::string format(const char* name, int first);
std::string format(const char* name, int first, int second);
// A numeric capability; -1 when the terminal has none.
int number_capability(const char* name);

}  // namespace plat::terminfo
