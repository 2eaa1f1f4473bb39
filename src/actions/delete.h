// F8: deleting the tagged files at once, or the file under the cursor bar,
// each after the user confirms with y.  Deleted files leave the scan's
// tables; a file a deletion leaves alone in its group leaves the list.
#pragma once

#include <cstdint>

// With tags: asks, and on y deletes every tagged file it may, then prunes
// the list and clears the window (the caller draws the list again).  1 when
// the user confirmed, whatever was deleted; 0 when the user declined.
int16_t delete_tagged();
// On a list that is not empty: asks, deletes the file under the bar and
// redraws the list.  1 when the file was deleted, else 0 with the reason on
// the status line.
int16_t delete_at_cursor();
