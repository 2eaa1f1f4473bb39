// The window kit's palette slots the program draws in, by what they are
// for; build_main_screen gives each its attribute.
#pragma once

// Drawn with an attribute of its own, not a slot: the viewer's status and
// key lines, black on light grey.
constexpr int VIEWER_BAR_ATTR = 0x70;

// The list window's rows.
constexpr int SLOT_ROW_AT_REST = 1;
constexpr int SLOT_MARKED_AT_REST = 16;
constexpr int SLOT_CURSOR_BAR = 11;
constexpr int SLOT_BAR_ON_MARKED = 8;

// The panels: frames, titles and labels, and the values beside them.  The
// list window and the help window are framed in the panels' slot too.
constexpr int SLOT_PANEL = 10;
constexpr int SLOT_PANEL_VALUE = 2;

// The main window: its background (the kit's default slot), the title, the
// status line, and the key bars with the keys' letters picked out.
constexpr int SLOT_BACKGROUND = 14;
constexpr int SLOT_TITLE = 62;
constexpr int SLOT_STATUS = 5;
constexpr int SLOT_KEY_BARS = 4;  // also the help window's text
constexpr int SLOT_KEY_LETTERS = 15;

// The progress window, its bar, and the time remaining.
constexpr int SLOT_PROGRESS = 12;
constexpr int SLOT_PROGRESS_BAR = 9;
constexpr int SLOT_TIME_REMAINING = 63;
