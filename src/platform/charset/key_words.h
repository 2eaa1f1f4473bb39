// The words the PC keyboard gives for its keys (scan code * 256 + ASCII),
// and the key that types each character on a US keyboard.
#pragma once

#include <array>
#include <cstdint>

// Key words the terminal's keys decode to (scan code * 256 + ASCII).
// Extended keys the PC has no word for come as 0xFF00.
constexpr uint16_t KEYWORD_ESC = 0x011B;
constexpr uint16_t KEYWORD_ENTER = 0x1C0D;
constexpr uint16_t KEYWORD_BACKSPACE = 0x0E08;
constexpr uint16_t KEYWORD_TAB = 0x0F09;
constexpr uint16_t KEYWORD_F1 = 0x3B00;
constexpr uint16_t KEYWORD_F2 = 0x3C00;
constexpr uint16_t KEYWORD_F3 = 0x3D00;
constexpr uint16_t KEYWORD_F4 = 0x3E00;
constexpr uint16_t KEYWORD_F5 = 0x3F00;
constexpr uint16_t KEYWORD_F6 = 0x4000;
constexpr uint16_t KEYWORD_F7 = 0x4100;
constexpr uint16_t KEYWORD_F8 = 0x4200;
constexpr uint16_t KEYWORD_F9 = 0x4300;
constexpr uint16_t KEYWORD_F10 = 0x4400;
constexpr uint16_t KEYWORD_F11 = 0x8500;
constexpr uint16_t KEYWORD_F12 = 0x8600;
constexpr uint16_t KEYWORD_HOME = 0x4700;
constexpr uint16_t KEYWORD_UP = 0x4800;
constexpr uint16_t KEYWORD_PGUP = 0x4900;
constexpr uint16_t KEYWORD_LEFT = 0x4B00;
constexpr uint16_t KEYWORD_RIGHT = 0x4D00;
constexpr uint16_t KEYWORD_END = 0x4F00;
constexpr uint16_t KEYWORD_DOWN = 0x5000;
constexpr uint16_t KEYWORD_PGDN = 0x5100;
constexpr uint16_t KEYWORD_INSERT = 0x5200;
constexpr uint16_t KEYWORD_DELETE = 0x5300;
constexpr uint16_t KEYWORD_CTRL_LEFT = 0x7300;
constexpr uint16_t KEYWORD_CTRL_RIGHT = 0x7400;
constexpr uint16_t KEYWORD_CTRL_END = 0x7500;
constexpr uint16_t KEYWORD_CTRL_PGDN = 0x7600;
constexpr uint16_t KEYWORD_CTRL_HOME = 0x7700;
constexpr uint16_t KEYWORD_CTRL_PGUP = 0x8400;
constexpr uint16_t KEYWORD_ALT_T = 0x1400;
constexpr uint16_t KEYWORD_ALT_U = 0x1600;

// The US keyboard's scan codes, by ASCII code: the key that types the
// character, with Shift where it needs it (0 where no key types it).
inline constexpr std::array<uint8_t, 128> us_scan_codes = [] {
    std::array<uint8_t, 128> scan{};
    auto row = [&scan](const char* chars, uint8_t first) {
        for (uint8_t code = first; *chars != '\0'; ++chars, ++code) scan[static_cast<uint8_t>(*chars)] = code;
    };
    row("1234567890-=", 0x02);
    row("!@#$%^&*()_+", 0x02);
    row("qwertyuiop[]", 0x10);
    row("QWERTYUIOP{}", 0x10);
    row("asdfghjkl;'`", 0x1E);
    row("ASDFGHJKL:\"~", 0x1E);
    row("\\zxcvbnm,./", 0x2B);
    row("|ZXCVBNM<>?", 0x2B);
    scan[' '] = 0x39;
    return scan;
}();
constexpr uint8_t us_scan_code(char character) { return us_scan_codes[static_cast<uint8_t>(character) & 0x7F]; }
// The word of a printable character typed on the US keyboard.
constexpr uint16_t typed_key_word(char character) {
    return static_cast<uint16_t>(us_scan_code(character) << 8 | static_cast<uint8_t>(character));
}
// The word of a letter's key held with Ctrl: Ctrl-C is 0x2E03.
constexpr uint16_t ctrl_key_word(char letter) {
    return static_cast<uint16_t>(us_scan_code(letter) << 8 | (letter & 0x1F));
}

// ---- Equipment word (INT 11h) ------------------------------------------------
