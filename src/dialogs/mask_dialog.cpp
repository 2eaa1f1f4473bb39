// F3: the mask entry popup and its help box.
#include <algorithm>

#include "dialogs/scan_mask.h"
#include "platform/winkit.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"

namespace {

// The twelve cells between the brackets of the entry popup's row 2.
constexpr int16_t FIELD_WIDTH = 12;
constexpr int16_t FIELD_COL = 8;
constexpr int16_t FIELD_ROW = 2;

// Enter on an accepted mask: 1; Esc: 0.  The field is edited on a copy, so
// that Esc and a refused mask leave mask_text as it was.
int enter_mask() {
    for (;;) {
        char entry[sizeof mask_text + 1] = {};
        std::copy(mask_text, mask_text + sizeof mask_text, entry);
        if (edit_line(mask_entry_popup, entry, FIELD_WIDTH, FIELD_COL, FIELD_ROW, path_chars, mask_help, read_key,
                      tone) != 1) {
            return 0;
        }
        if (parse_mask(entry) == 1) return 1;
        error_beep();
    }
}

}  // namespace

int mask_dialog() {
    popup_show(mask_entry_popup);
    win_cursor_show();
    const int result = enter_mask();
    win_cursor_hide();
    popup_hide(mask_entry_popup);
    return result;
}

void mask_help() {
    win_cursor_hide();
    popup_show(mask_help_popup);
    read_key();
    popup_hide(mask_help_popup);
    win_cursor_show();
}
