/*
 * Checks, without a terminal, which cells a CellShadow hands to its draw callback and how
 * render_cell turns a character and an attribute into a glyph and a style. The fixture holds one
 * screen of video memory and one shadow, and its update() gathers the callbacks of a single pass
 * into a list that can be compared whole. Each pass also remembers what it drew, so the order of
 * calls matters: a later pass reports only what differs from the one before.
 */
#include "platform/terminal/screen_cells.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Drawn {
    int row, col;
    uint8_t character, attribute;
    bool operator==(const Drawn&) const = default;
};

class CellShadowTest : public ::testing::Test {
protected:
    CellShadowTest() {
        for (int i = 0; i < SCREEN_BYTES; i += 2) {
            screen[i] = ' ';
            screen[i + 1] = 0x07;
        }
    }
    std::vector<Drawn> update() {
        std::vector<Drawn> drawn;
        shadow.update(screen.data(), [&drawn](int row, int col, uint8_t character, uint8_t attribute) {
            drawn.push_back({row, col, character, attribute});
        });
        return drawn;
    }
    // Row 12, column 40 is byte 12 * 160 + 80 = 2000, which the shadow visits as cell 1000 and
    // reports as 1000 / 80 = 12 and 1000 % 80 = 40.
    void set(int row, int col, uint8_t character, uint8_t attribute) {
        screen[row * SCREEN_ROW_BYTES + col * 2] = character;
        screen[row * SCREEN_ROW_BYTES + col * 2 + 1] = attribute;
    }

    std::array<uint8_t, SCREEN_BYTES> screen{};
    plat::CellShadow shadow;
};

TEST_F(CellShadowTest, FirstUpdateDrawsEverythingThenNothing) {
    EXPECT_EQ(update().size(), static_cast<size_t>(SCREEN_ROWS * SCREEN_COLS));
    EXPECT_TRUE(update().empty());
}

TEST_F(CellShadowTest, DrawsOnlyTheCellsThatChanged) {
    // Takes the starting screen into the shadow; without this pass the next would report all 2000
    // cells.
    update();
    set(0, 0, 'A', 0x07);     // character only
    set(12, 40, ' ', 0x70);   // attribute only
    set(24, 79, 0xDB, 0x1F);  // the last cell
    // The cells come in memory order, row by row, whatever the order they were set in.
    EXPECT_EQ(update(), (std::vector<Drawn>{{0, 0, 'A', 0x07}, {12, 40, ' ', 0x70}, {24, 79, 0xDB, 0x1F}}));
    set(12, 40, ' ', 0x07);  // back as it was first: still a change since the last update
    EXPECT_EQ(update(), (std::vector<Drawn>{{12, 40, ' ', 0x07}}));
}

TEST_F(CellShadowTest, InvalidateDrawsEverythingAgain) {
    update();
    // The memory is unchanged here, so only the cleared valid flag can make equal cells be drawn
    // again.
    shadow.invalidate();
    EXPECT_EQ(update().size(), static_cast<size_t>(SCREEN_ROWS * SCREEN_COLS));
}

TEST(RenderCell, GlyphAndStyle) {
    using plat::ColourDepth;
    const plat::RenderedCell frame = plat::render_cell(0xC9, 0x1F, ColourDepth::colours16, true);
    EXPECT_EQ(frame.glyph, U'╔');
    EXPECT_EQ(frame.style, plat::cell_style(0x1F, ColourDepth::colours16));
    EXPECT_EQ(plat::render_cell(0xC9, 0x1F, ColourDepth::colours16, false).glyph, U'+');
    EXPECT_EQ(plat::render_cell(0x00, 0x07, ColourDepth::colours8, true).glyph, U' ');
    // The MDA does not show characters in attribute 0x00.
    EXPECT_EQ(plat::render_cell('X', 0x00, ColourDepth::mono, true).glyph, U' ');
    // With colours the same attribute hides nothing: the glyph stays.
    EXPECT_EQ(plat::render_cell('X', 0x00, ColourDepth::colours16, true).glyph, U'X');
}

}  // namespace
