// The program's eight dialog boxes: where each stands, its size and shadow,
// and the image it shows (frame, titles, fixed texts, colours).  They are
// registered once at start-up, before any of them is shown; the dialogs then
// show, write into and hide them by these handles.
#pragma once

#include <cstdint>

extern int16_t progress_popup;       // the viewer's End-key progress bar
extern int16_t viewer_help_popup;    // F1 in the viewer
extern int16_t viewer_screen_popup;  // the whole viewer screen
extern int16_t mask_entry_popup;     // F3
extern int16_t mask_help_popup;      // F1 in the mask field
extern int16_t drive_popup;          // F2
extern int16_t output_path_popup;    // F9
extern int16_t message_popup;        // message_box
extern int16_t keep_popup;           // Alt-T: which copy each group keeps

// Creates progress_popup, viewer_help_popup and viewer_screen_popup, in that
// order: 0, or -1 as soon as one cannot be created.
int16_t register_viewer_popups();
// Creates mask_entry_popup, mask_help_popup, drive_popup, output_path_popup
// and message_popup, in that order: 0 or -1 the same way.
int16_t register_popups();
// Creates keep_popup, after those: 0 or -1.
int16_t register_keep_popup();
