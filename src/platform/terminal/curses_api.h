// ncurses with its wide-character API, as functions only: the macro forms
// (clear(), move(), erase() ...) would rewrite member calls of the same name.
#pragma once

#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
