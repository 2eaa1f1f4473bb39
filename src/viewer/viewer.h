// The built-in file viewer: F10 shows the listed file under the cursor over
// the whole screen, 23 lines at a time, with its own keys, and puts the
// screen, the cursor and its shape back exactly as they were on Esc.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/dos.h"

// Results of view_file.
constexpr int16_t VIEW_DONE = 0;       // viewed and closed with Esc
constexpr int16_t VIEW_NO_MEMORY = 1;  // no room for the block buffer
constexpr int16_t VIEW_CANNOT_OPEN = 2;
constexpr int16_t VIEW_EMPTY_FILE = 3;

// The video BIOS's cursor shape.  mode 0 reads the shape into the record,
// any other mode sets it; a start line of 0x20 hides the cursor.
struct CursorShape {
    uint16_t mode;
    uint16_t start_line;
    uint16_t end_line;
};

extern int64_t view_length;    // the file's length, taken at opening
extern int16_t flags_changed;  // the key line's flag fields must be written again
// The last page, once End has found it in this viewing.
extern int16_t end_known;
extern int64_t end_buffer_pos;
extern uint32_t end_line_number;
extern int16_t end_top_line;

// F10: views the file at current_index, or says why it cannot.
void view_selected_file();
// Views the file at a DOS path until Esc: VIEW_DONE, or an error result
// before anything is drawn.  With a file id, only while the path leads to
// that file (dos_find_file_id): a listed name may have come to mean another.
int16_t view_file(const char* path, std::optional<DosFileId> file_id = std::nullopt);

// The steps of view_file.  open_viewer takes over the screen only when it
// returns VIEW_DONE; close_viewer then gives it back.
int16_t open_viewer(const char* path, std::optional<DosFileId> file_id = std::nullopt);
void viewer_key_loop();  // until Esc
void close_viewer();

// The line and column numbers of the status line, and the key line's flag
// fields when flags_changed is set.
void update_viewer_status();
void cursor_shape(CursorShape* record);
