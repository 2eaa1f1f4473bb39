// Opening and closing the viewer: the file, the block buffer, the screen,
// the cursor; and F10's way to the file under the list's cursor.
#include "viewer/viewer.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "ui/list_window.h"
#include "ui/palette.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"
#include "viewer/text_model.h"

int64_t view_length = 0;
int16_t flags_changed = 0;

namespace {

constexpr uint16_t HIDDEN_CURSOR_LINE = 0x20;

// The name field runs from column 39 of the status line to the screen's edge.
constexpr int NAME_COLUMN = 39;
// Columns 39 to 79, so the name leaves column 80 alone; "..." and the tail fill the field exactly,
// 3 + 38 = 41.
constexpr size_t NAME_FIELD = 41;
constexpr size_t NAME_TAIL = 38;  // shown after "..." when the path is longer

// Indexed by the error results of view_file.
constexpr const char* error_messages[] = {
    "",
    "           The viewer needs about 16k more memory",
    "           The viewer couldn't open that file",
    "           Why view a file of 0 length ?",
};

// What the viewer puts back on closing.
CursorShape saved_shape{};
int saved_x = 1;
int saved_y = 1;
int saved_attr = 0x07;

void release_buffer() {
    delete[] view_buffer;
    view_buffer = nullptr;
}

void close_file() {
    dos_close(view_handle);
    view_handle = -1;
}

// The file open and its length known, or the error result.
int16_t open_file(const char* path, std::optional<DosFileId> file_id) {
    // Cleared first, so that the flag tested below can only come from this open. A handle that
    // arrives together with a critical error is closed and reported as VIEW_CANNOT_OPEN.
    clear_critical_error();
    view_handle = file_id ? dos_open_read_id(path, *file_id) : dos_open_read(path);
    if (view_handle >= 0 && critical_error) close_file();
    if (view_handle < 0) {
        view_handle = -1;
        return VIEW_CANNOT_OPEN;
    }
    view_length = dos_file_length(view_handle);
    // Only a positive length leaves the file open. For 0 or a negative length the handle is closed
    // here, so that the caller has just its buffer to free.
    if (view_length > 0) return VIEW_DONE;
    close_file();
    return view_length == 0 ? VIEW_EMPTY_FILE : VIEW_CANNOT_OPEN;
}

void take_screen() {
    con_set_direct_video(1);
    popup_show(viewer_screen_popup);
    saved_shape.mode = 0;
    cursor_shape(&saved_shape);
    CursorShape hidden{1, HIDDEN_CURSOR_LINE, HIDDEN_CURSOR_LINE};
    cursor_shape(&hidden);
    // Position and colour are read before the bar's colour is set below, as close_viewer hands
    // back exactly these values.
    saved_x = con_wherex();
    saved_y = con_wherey();
    saved_attr = con_gettextattr();
    con_window(1, 1, SCREEN_COLS, SCREEN_ROWS);
    con_textattr(VIEWER_BAR_ATTR);
}

void show_file_name(const char* path) {
    const size_t length = std::strlen(path);
    con_gotoxy(NAME_COLUMN, 1);
    if (length <= NAME_FIELD) {
        con_cprintf("%s", path);
    } else {
        // A path of 42 characters is shown from its fifth on, 42 - 38 = 4 being skipped. The
        // branch needs a length above 41, so the subtraction cannot wrap.
        con_cprintf("...%38s", path + length - NAME_TAIL);
    }
}

}  // namespace

// Buffer and file come before the screen, so that an error result leaves the screen untouched and
// nothing held. Once the screen is being taken, a failed allocation goes through close_viewer and
// on to the caller.
int16_t open_viewer(const char* path, std::optional<DosFileId> file_id) {
    reset_view_state();
    flags_changed = 1;
    set_tab_width(8);
    view_buffer = new (std::nothrow) uint8_t[VIEW_BLOCK_BYTES];
    if (view_buffer == nullptr) return VIEW_NO_MEMORY;
    const int16_t opened = open_file(path, file_id);
    if (opened != VIEW_DONE) {
        release_buffer();
        return opened;
    }
    if (detect_adapter() == 1) view_segment = MONO_TEXT_SEGMENT;
    error_beep();
    try {
        take_screen();
        load_block(0);
        draw_text(left_col, top_line);
        update_viewer_status();
        show_file_name(path);
    } catch (const std::bad_alloc&) {
        close_viewer();
        throw;
    }
    return VIEW_DONE;
}

// Gives back the screen, then the file and the buffer. end_known must fall with them: otherwise
// End in the next file would jump to the page saved for this one.
void close_viewer() {
    popup_hide(viewer_screen_popup);
    con_gotoxy(saved_x, saved_y);
    con_textattr(saved_attr);
    saved_shape.mode = 1;
    cursor_shape(&saved_shape);
    close_file();
    release_buffer();
    end_known = 0;
}

int16_t view_file(const char* path, std::optional<DosFileId> file_id) {
    const int16_t opened = open_viewer(path, file_id);
    if (opened != VIEW_DONE) return opened;
    // Memory that runs out closes the viewer; the key loop tells.
    try {
        viewer_key_loop();
    } catch (const std::bad_alloc&) {
        close_viewer();
        throw;
    }
    close_viewer();
    return VIEW_DONE;
}

void view_selected_file() {
    if (refuse_empty_list()) return;
    const FileEntry* entry = listed_file(current_index);
    char path[FULL_PATH_BYTES];
    dir_path(path, entry->dir);
    const size_t used = std::strlen(path);
    // The name follows dir_path's text with no separator added; snprintf cuts it at the end of
    // path.
    std::snprintf(path + used, sizeof path - used, "%s", entry->name);
    const DosFileId file_id = entry->file_id;  // a copy: the record is packed
    const int16_t result = view_file(path, file_id);
    // The result is the index, so error_messages has to keep the order of the VIEW_ constants.
    if (result != VIEW_DONE) message_box(error_messages[result]);
}

void cursor_shape(CursorShape* record) {
    if (record->mode == 0) {
        BiosRegs regs{0x0300, 0, 0, 0};
        bios_video(regs);
        record->start_line = reg_high(regs.cx);
        record->end_line = reg_low(regs.cx);
        return;
    }
    BiosRegs regs{0x0100, 0, reg_word(static_cast<uint8_t>(record->start_line), static_cast<uint8_t>(record->end_line)),
                  0};
    bios_video(regs);
}
