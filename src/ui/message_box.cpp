// The box every part of the program reports its errors in.
#include <cstring>
#include <string_view>

#include "ui/keyboard.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"

namespace {

constexpr unsigned MESSAGE_WIDTH = 62;  // columns of message_popup
constexpr size_t MESSAGE_CELLS = 60;    // between its sides
constexpr int MESSAGE_ROW = 3;          // its middle row
constexpr uint8_t MESSAGE_ATTR = 0x0C;  // light red on black

// An unattended run's boxes that no key answered.
constexpr int MOST_PASSED = 16;
char passed[MOST_PASSED][MESSAGE_CELLS + 1];
int passed_count = 0;

void note_passed(const char* line) {
    if (passed_count == MOST_PASSED) return;
    std::strcpy(passed[passed_count++], line);
}

}  // namespace

void message_box(const char* text) {
    error_beep();
    popup_show(message_popup);
    // A longer text would overwrite the frame.
    char line[MESSAGE_CELLS + 1] = {};
    std::string_view(text != nullptr ? text : "").substr(0, MESSAGE_CELLS).copy(line, MESSAGE_CELLS);
    const unsigned length = static_cast<unsigned>(std::string_view(line).size());
    popup_write_text(message_popup, static_cast<int>((MESSAGE_WIDTH - length) >> 1), MESSAGE_ROW, MESSAGE_ATTR, line);
    // A scripted key is meant for what comes after the box: taken here it
    // would turn the rest of the script into other commands.
    if (scripted_keys_left() > 0) {
        note_passed(line);
        popup_leave_up(message_popup);
        return;
    }
    read_key();
    popup_hide(message_popup);
}

int passed_message_count() { return passed_count; }

const char* passed_message(int index) { return index >= 0 && index < passed_count ? passed[index] : ""; }

void forget_passed_messages() { passed_count = 0; }
