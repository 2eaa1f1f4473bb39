// The box every part of the program reports its errors in.
#include <string_view>

#include "app/keyboard.h"
#include "app/tone.h"
#include "dialogs/popup_images.h"
#include "ui/popups.h"

namespace {

constexpr uint16_t ERROR_TONE_HZ = 2000;
constexpr unsigned MESSAGE_WIDTH = 62;  // columns of message_popup
constexpr size_t MESSAGE_CELLS = 60;    // between its sides
constexpr int MESSAGE_ROW = 3;          // its middle row
constexpr uint8_t MESSAGE_ATTR = 0x0C;  // light red on black

}  // namespace

void message_box(const char* text) {
    tone(ERROR_TONE_HZ);
    popup_show(message_popup);
    // A longer text would overwrite the frame.
    char line[MESSAGE_CELLS + 1] = {};
    std::string_view(text != nullptr ? text : "").substr(0, MESSAGE_CELLS).copy(line, MESSAGE_CELLS);
    const unsigned length = static_cast<unsigned>(std::string_view(line).size());
    popup_write_text(message_popup, static_cast<int>((MESSAGE_WIDTH - length) >> 1), MESSAGE_ROW, MESSAGE_ATTR, line);
    read_key();
    popup_hide(message_popup);
}
