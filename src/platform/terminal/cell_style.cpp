/*
 * Turns a text attribute byte into terminal colours and video attributes, and numbers the colour
 * pairs that show them. The depth from colour_depth comes first and goes into the other calls: it
 * ensures at least as many pairs as the depth has combinations, which colour_pair relies on. No
 * state is kept between calls.
 */
#include "platform/terminal/cell_style.h"

namespace plat {

namespace {

CellStyle mono_style(uint8_t attribute) {
    CellStyle style;
    style.blink = (attribute & 0x80) != 0;
    // The mask 0x77 leaves out the bright and blink bits, so 0x88 is blank just as 0x00 is, and
    // does not blink.
    if ((attribute & 0x77) == 0) {
        style.invisible = true;
        style.blink = false;
        return style;
    }
    style.reverse = (attribute & 0x77) == 0x70;
    style.underline = !style.reverse && (attribute & 0x07) == 0x01;
    style.bold = (attribute & 0x08) != 0;
    return style;
}

int foreground_count(ColourDepth depth) { return depth == ColourDepth::colours16 ? 16 : 8; }

}  // namespace

int curses_colour(int vga_colour) {
    // Red and blue trade places: swap bits 0 and 2.
    const int base = vga_colour & 7;
    // Blue 1 (001) becomes 4 (100) and green 2 stays; bright 14 has base 6, which becomes 3, and
    // its bit 3 makes that 11.
    const int swapped = ((base & 1) << 2) | (base & 2) | ((base & 4) >> 2);
    return (vga_colour & 8) | swapped;
}

CellStyle cell_style(uint8_t attribute, ColourDepth depth) {
    if (depth == ColourDepth::mono) return mono_style(attribute);
    CellStyle style;
    const int fg = attribute & 0x0F;
    style.bg = curses_colour((attribute >> 4) & 0x07);
    style.blink = (attribute & 0x80) != 0;
    if (depth == ColourDepth::colours16) {
        style.fg = curses_colour(fg);
    } else {
        style.fg = curses_colour(fg & 7);
        style.bold = (fg & 8) != 0;
    }
    return style;
}

ColourDepth colour_depth(int colours, int colour_pairs) {
    if (colours >= 16 && colour_pairs >= 16 * 8) return ColourDepth::colours16;
    if (colours >= 8 && colour_pairs >= 8 * 8) return ColourDepth::colours8;
    return ColourDepth::mono;
}

int colour_pair(int fg, int bg, ColourDepth depth, int colour_pairs) {
    const int combinations = foreground_count(depth) * 8;
    const int index = bg * foreground_count(depth) + fg;
    if (colour_pairs > combinations) return index + 1;
    // The exclusive or only trades places within a block of eight, so no two combinations meet:
    // with 16 foregrounds, fg 0 on bg 1 has index 16 and gets pair 23.
    return index ^ 7;  // white (7) on black (0) lands on pair 0
}

int colour_pairs_used(ColourDepth depth, int colour_pairs) {
    const int combinations = foreground_count(depth) * 8;
    return colour_pairs > combinations ? combinations + 1 : combinations;
}

}  // namespace plat
