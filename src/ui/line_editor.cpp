// The one-line entry field.  It draws through the console library at the
// hardware cursor; showing and hiding the cursor is the caller's business.
#include "ui/line_editor.h"

#include <cstring>

#include "platform/console.h"
#include "ui/key_names.h"
#include "ui/popups.h"
#include "ui/tone.h"

namespace {

constexpr int FIELD_ATTR = 0x0F;  // white on black

constexpr int16_t EDIT_ENTER = 1;
constexpr int16_t EDIT_ESC = 0;
constexpr int16_t EDIT_NO_WIDTH = -3;
constexpr int16_t EDIT_NO_KEYS = -4;

// One call's field: its first cell as a 1-based console position, the
// caller's buffer, and how many characters have been typed into it.
struct EditField {
    int x, y;
    int16_t width;
    char* buffer;
    int16_t pos;
};

void refuse(LineEditBeep beep_fn) {
    if (beep_fn != nullptr) beep_fn(ERROR_TONE_HZ);
}

uint16_t upper_case(uint16_t key) { return key >= 'a' && key <= 'z' ? static_cast<uint16_t>(key - 'a' + 'A') : key; }

// Only plain character codes can be typed; the NUL of `allowed` never counts.
bool is_allowed(uint16_t key, const char* allowed) {
    return allowed != nullptr && key != 0 && key <= 0xFF && std::strchr(allowed, key) != nullptr;
}

// The text shown first, cut to the field so that it never covers the frame.
void show_field(const EditField& field) {
    con_textattr(FIELD_ATTR);
    con_gotoxy(field.x, field.y);
    con_cprintf("%-*.*s", field.width, field.width, field.buffer);
    con_gotoxy(field.x, field.y);
}

void rub_out(EditField& field) {
    --field.pos;
    con_gotoxy(field.x + field.pos, field.y);
    con_putch(' ');
    con_gotoxy(field.x + field.pos, field.y);
    field.buffer[field.pos] = '\0';
}

void type_char(EditField& field, char ch) {
    if (field.pos == 0) {
        // The first typed character replaces the text shown, never extends it.
        con_cprintf("%*s", field.width, "");
        con_gotoxy(field.x, field.y);
    }
    con_putch(static_cast<unsigned char>(ch));
    field.buffer[field.pos++] = ch;
    field.buffer[field.pos] = '\0';
}

}  // namespace

int16_t edit_line(int popup, char* buffer, int16_t width, int16_t col, int16_t row, const char* allowed,
                  LineEditHelp help_hook, LineEditKeys read_key_fn, LineEditBeep beep_fn) {
    if (popup < 0 || popup >= POPUP_LIMIT || popup_table[popup].image == nullptr) return POPUP_BAD_HANDLE;
    const PopupWindow& box = popup_table[popup];
    if (!box.shown) return POPUP_WRONG_STATE;
    if (width <= 0) return EDIT_NO_WIDTH;
    if (read_key_fn == nullptr) return EDIT_NO_KEYS;

    EditField field{box.x + col + 1, box.y + row + 1, width, buffer, 0};
    show_field(field);
    for (;;) {
        uint16_t key = read_key_fn(0);
        if ((key & 0xFF) != 0) key = upper_case(key);
        if (key == READ_KEY_ENTER) return EDIT_ENTER;
        if (key == READ_KEY_ESC) return EDIT_ESC;
        if (key == READ_KEY_BACKSPACE) {
            if (field.pos == 0) refuse(beep_fn);
            else rub_out(field);
        } else if (key == READ_KEY_F1) {
            if (help_hook != nullptr) help_hook();
            else refuse(beep_fn);
        } else if (field.pos < width && is_allowed(key, allowed)) {
            type_char(field, static_cast<char>(key));
        } else {
            refuse(beep_fn);
        }
    }
}
