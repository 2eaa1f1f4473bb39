// The plain terminal: text, colours, clearing and cursor moves written
// straight to the terminal, before the kit's screen starts and after it stops.
#include <string>

#include "platform/charset/cp437.h"
#include "platform/runtime/runtime.h"
#include "platform/terminal/cell_style.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/tty_state.h"

namespace plat {

namespace {

int last_plain_attr = -1;  // -1: unknown, send the next one in full

ColourDepth plain_depth() {
    if (runtime().mono) return ColourDepth::mono;
    return colour_depth(tty().colours, 1 << 15);  // plain text needs no pairs
}

// Without a terminal description: the ANSI sequences every emulator knows.
std::string ansi_sgr(const CellStyle& style, ColourDepth depth) {
    std::string sgr = "\033[0";
    if (depth != ColourDepth::mono) {
        sgr += style.fg < 8 ? ";3" + std::to_string(style.fg) : ";9" + std::to_string(style.fg - 8);
        sgr += ";4" + std::to_string(style.bg);
    }
    if (style.bold) sgr += ";1";
    if (style.underline) sgr += ";4";
    if (style.blink) sgr += ";5";
    if (style.reverse) sgr += ";7";
    if (style.invisible) sgr += ";8";
    return sgr + "m";
}

std::string terminfo_sgr(const CellStyle& style, ColourDepth depth) {
    std::string sgr = terminfo::string_capability("sgr0");
    if (depth != ColourDepth::mono) {
        sgr += terminfo::format("setaf", style.fg);
        sgr += terminfo::format("setab", style.bg);
    }
    if (style.bold) sgr += terminfo::string_capability("bold");
    if (style.underline) sgr += terminfo::string_capability("smul");
    if (style.blink) sgr += terminfo::string_capability("blink");
    if (style.reverse) sgr += terminfo::string_capability("rev");
    if (style.invisible) sgr += terminfo::string_capability("invis");
    return sgr;
}

}  // namespace

void forget_plain_attr() { last_plain_attr = -1; }

void tty_plain_write(std::string_view cp437_text) {
    if (runtime().tty_fd < 0) return;
    std::string out;
    out.reserve(cp437_text.size() * 3);
    const bool utf8 = tty().utf8;
    for (char c : cp437_text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == '\n' || byte == '\r') {
            out.push_back(c);
        } else if (utf8) {
            append_utf8(out, cp437_to_unicode(byte));
        } else {
            out.push_back(ascii_fallback(byte));
        }
    }
    tty_write(out);
}

// 0x07 is the DOS console's normal text: shown in the terminal's own
// colours, so that the text around the program's looks the same.
void tty_plain_attr(uint8_t attribute) {
    if (runtime().tty_fd < 0 || attribute == last_plain_attr) return;
    last_plain_attr = attribute;
    if (attribute == 0x07) {
        tty_write(terminfo::loaded() ? terminfo::string_capability("sgr0") : "\033[0m");
        return;
    }
    const ColourDepth depth = plain_depth();
    const CellStyle style = cell_style(attribute, depth);
    tty_write(terminfo::loaded() ? terminfo_sgr(style, depth) : ansi_sgr(style, depth));
}

void tty_plain_clear() {
    if (runtime().tty_fd < 0) return;
    const std::string clear = terminfo::string_capability("clear");
    tty_write(clear.empty() ? "\033[H\033[2J" : clear);
}

void tty_plain_move(int col, int row) {
    if (runtime().tty_fd < 0 || col < 1) return;
    std::string out;
    if (row <= 0) {
        out = "\r";
        if (col > 1) {
            const std::string right = terminfo::format("cuf", col - 1);
            out += right.empty() ? "\033[" + std::to_string(col - 1) + "C" : right;
        }
    } else {
        out = terminfo::format("cup", row - 1, col - 1);
        if (out.empty()) out = "\033[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    }
    tty_write(out);
}

}  // namespace plat
