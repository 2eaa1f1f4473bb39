// F6 marks a listed file and F7 compares it byte by byte with the file
// under the cursor bar; the outcome goes to the status line.
#pragma once

#include <cstdint>

// F6: marks the entry under the bar, moves the mark there, or removes it
// when the bar is on the marked entry.  1 when the mark changed (the bar is
// then drawn again), 0 for an empty list.
int16_t mark_toggle();

// F7, on a list that is not empty: compares the marked file with the one
// under the bar.  The mark stays, whatever the outcome.
void compare_marked();

// Removes the mark, putting its row back at rest when it is on screen.
// Deleting renumbers the list, so every deletion starts with this.
void clear_mark();
// Nothing marked, for a list shown afresh (its rows are written anew).
void forget_mark();
