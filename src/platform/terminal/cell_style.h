// How an attribute byte looks on the terminal: colours in curses' numbering
// and the video attributes, without touching curses itself.
#pragma once

#include <cstdint>

namespace plat {

enum class ColourDepth {
    mono,       // no colours: shown as the MDA shows its attributes
    colours8,   // bright foregrounds as bold
    colours16,  // the 16 text colours directly
};

struct CellStyle {
    int fg = 7;  // curses colour number; unused in mono
    int bg = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool invisible = false;  // show a blank whatever the character
    bool operator==(const CellStyle&) const = default;
};

// Attribute byte: low nibble foreground, bits 4-6 background, bit 7 blink.
CellStyle cell_style(uint8_t attribute, ColourDepth depth);

// VGA orders its colours black, blue, green, cyan, red, magenta, brown, grey;
// curses black, red, green, yellow, blue, magenta, cyan, white.  Bright
// colours (8-15) keep their offset.
int curses_colour(int vga_colour);

// The depth a terminal of this many colours and colour pairs can show.
ColourDepth colour_depth(int colours, int colour_pairs);

// The colour pair for a foreground and background in curses' numbering.
// Pairs are numbered from 1, one per combination; on a terminal with exactly
// as many pairs as combinations, pair 0 (the terminal's white on black) takes
// white on black and its number goes to the combination it displaces.
int colour_pair(int fg, int bg, ColourDepth depth, int colour_pairs);
// How many pairs that numbering uses (the highest number + 1).
int colour_pairs_used(ColourDepth depth, int colour_pairs);

}  // namespace plat
