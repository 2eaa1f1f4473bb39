/*
 * Checks how attribute bytes become curses colours and video attributes, and how colour pairs are
 * numbered. The style and pair tests walk tables of cases, so a new case is one more row. No
 * terminal is opened: depths and pair counts are passed in as plain numbers.
 */
#include "platform/terminal/cell_style.h"

#include <set>

#include <gtest/gtest.h>

namespace {

using plat::CellStyle;
using plat::ColourDepth;

// The mapping swaps bits 0 and 2 and leaves green and brightness alone: 9 (1001) becomes 12
// (1100).
TEST(CursesColour, SwapsRedAndBlueKeepingBrightness) {
    // VGA: black blue green cyan red magenta brown grey, then the bright ones.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int vga = 0; vga < 16; ++vga) EXPECT_EQ(plat::curses_colour(vga), expected[vga]) << vga;
}

// 0x1E has foreground 14 and background 1, which become 11 and 4; with eight colours, 11 is shown
// as 3 plus bold.
TEST(CellStyle, ColourAttributes) {
    struct Case {
        uint8_t attribute;
        ColourDepth depth;
        CellStyle style;
    };
    // clang-format off
    const Case cases[] = {
        {0x07, ColourDepth::colours16, {.fg = 7, .bg = 0}},
        {0x1E, ColourDepth::colours16, {.fg = 11, .bg = 4}},             // yellow on blue
        {0x1E, ColourDepth::colours8, {.fg = 3, .bg = 4, .bold = true}},  // bright as bold
        {0x4F, ColourDepth::colours8, {.fg = 7, .bg = 1, .bold = true}},  // white on red
        {0x30, ColourDepth::colours16, {.fg = 0, .bg = 6}},              // black on cyan
        {0x9C, ColourDepth::colours16, {.fg = 9, .bg = 4, .blink = true}},
        {0xF1, ColourDepth::colours8, {.fg = 4, .bg = 7, .blink = true}},  // blink, not a bright background
    };
    // clang-format on
    for (const Case& c : cases) {
        // Without the cast the byte would print as a character, not as a hex number.
        EXPECT_EQ(plat::cell_style(c.attribute, c.depth), c.style) << std::hex << int(c.attribute);
    }
}

TEST(CellStyle, MonochromeAttributesAsTheMdaShowsThem) {
    struct Case {
        uint8_t attribute;
        CellStyle style;
    };
    // Fields left out keep their defaults, and the comparison covers every field, so mono styles
    // must leave fg at 7 and bg at 0. 0x88 expects invisible alone, although its blink and bright
    // bits are set.
    const Case cases[] = {
        {0x07, {}},
        {0x0F, {.bold = true}},
        {0x70, {.reverse = true}},
        {0x78, {.bold = true, .reverse = true}},
        {0xF0, {.blink = true, .reverse = true}},
        {0x01, {.underline = true}},
        {0x09, {.bold = true, .underline = true}},
        {0x00, {.invisible = true}},
        {0x88, {.invisible = true}},
        {0x87, {.blink = true}},
        {0x1F, {.bold = true}},  // colours mean nothing here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::cell_style(c.attribute, ColourDepth::mono), c.style) << std::hex << int(c.attribute);
    }
}

TEST(ColourDepth, FromColoursAndPairs) {
    EXPECT_EQ(plat::colour_depth(256, 65536), ColourDepth::colours16);
    EXPECT_EQ(plat::colour_depth(16, 256), ColourDepth::colours16);
    // Sixteen foregrounds on eight backgrounds need 128 pairs; 64 cover only 8 x 8.
    EXPECT_EQ(plat::colour_depth(256, 64), ColourDepth::colours8) << "too few pairs for 16 x 8";
    EXPECT_EQ(plat::colour_depth(8, 64), ColourDepth::colours8);
    EXPECT_EQ(plat::colour_depth(2, 0), ColourDepth::mono);
    EXPECT_EQ(plat::colour_depth(0, 0), ColourDepth::mono);
}

// Every combination gets its own pair, within the pairs the terminal has.
TEST(ColourPair, OnePairPerCombination) {
    struct Case {
        ColourDepth depth;
        int foregrounds;
        int pairs;
    };
    // 128 and 64 pairs match the combinations exactly, so pair 0 must serve too; 32767 and 256
    // leave room to start at 1.
    for (const Case& c : {Case{ColourDepth::colours16, 16, 32767}, Case{ColourDepth::colours16, 16, 128},
                          Case{ColourDepth::colours8, 8, 256}, Case{ColourDepth::colours8, 8, 64}}) {
        std::set<int> seen;
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < c.foregrounds; ++fg) {
                const int pair = plat::colour_pair(fg, bg, c.depth, c.pairs);
                EXPECT_GE(pair, 0);
                EXPECT_LT(pair, plat::colour_pairs_used(c.depth, c.pairs));
                EXPECT_LE(plat::colour_pairs_used(c.depth, c.pairs), c.pairs);
                seen.insert(pair);
            }
        }
        // The set drops duplicates, so two combinations sharing a pair would make it too small.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.foregrounds * 8)) << c.pairs << " pairs";
        // The count used is the highest number plus 1: 128 for 16 x 8 means numbers 0 to 127,
        // while numbering from 1 gives 129.
        const bool pair0_used = plat::colour_pairs_used(c.depth, c.pairs) == c.foregrounds * 8;
        if (pair0_used) {
            EXPECT_EQ(plat::colour_pair(7, 0, c.depth, c.pairs), 0) << "pair 0 is white on black";
        } else {
            EXPECT_FALSE(seen.contains(0)) << "pair 0 is the terminal's default colours";
        }
    }
}

}  // namespace
