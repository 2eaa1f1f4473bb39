/*
 * These tests check which attribute a palette slot gives, both by default and after a change, and
 * that mono output goes to its own video segment. Attributes are read from the headless screen,
 * through windows drawn in the slot under test. The default tests start the kit without setting
 * any slot, while those built on KitTest begin with slots 1 to 6 already changed.
 */
#include "platform/winkit/kit_test_support.h"

namespace {

using kit_test::KitTest;

// The attribute a slot maps to, read through a window drawn in it.
int shown_attribute(int slot, int row) {
    // A new window's blanks carry its own slot, so a single empty cell is enough to show the
    // attribute. Each call uses up one of the kit's windows.
    const int window = win_create(1, 1, slot, 0);
    EXPECT_GT(window, 0);
    EXPECT_EQ(win_locate(window, row, 0), 0);
    EXPECT_EQ(win_show(window, 1, 0), 0);
    return headless_screen_attr(row, 0);
}

struct DefaultCase {
    bool mono;
    int slot;
    int attribute;
};

class KitDefaultPaletteTest : public ::testing::TestWithParam<DefaultCase> {
protected:
    // The adapter is chosen before the test calls win_init, which picks the default for slot 14
    // from the mono flag.
    void SetUp() override { kit_test::reset_platform(GetParam().mono); }
    void TearDown() override { win_shutdown(); }
};

TEST_P(KitDefaultPaletteTest, SlotStartsWithItsDefault) {
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    EXPECT_EQ(shown_attribute(GetParam().slot, 3), GetParam().attribute);
}

// Slot 14 is tried on both adapters, and its neighbours 13 and 15 show that the exception covers
// that one slot.
INSTANTIATE_TEST_SUITE_P(ColourAndMono, KitDefaultPaletteTest,
                         ::testing::Values(DefaultCase{false, 14, 0x05}, DefaultCase{true, 14, 0x0F},
                                           DefaultCase{false, 1, 0x07}, DefaultCase{true, 13, 0x07},
                                           DefaultCase{false, 15, 0x07}, DefaultCase{true, 64, 0x07}));

class KitPaletteTest : public KitTest {};

TEST_F(KitPaletteTest, ChangingASlotRecoloursExactlyTheCellsDrawnInIt) {
    // The frame stands in rows 3 and 6 and columns 3 and 10. A title at offset 0 therefore starts
    // at row 3, column 4.
    const int window = shown_window(2, 6, 1, 4, 4, 3);
    ASSERT_EQ(win_puts_at(window, 0, 0, 2, "AB"), 0);
    ASSERT_EQ(win_set_title(window, WIN_TITLE_TOP, 0, 2, "T"), 0);

    ASSERT_EQ(win_set_palette(2, 0x70), 0);
    EXPECT_EQ(headless_screen_attr(4, 4), 0x70);  // text
    EXPECT_EQ(headless_screen_attr(3, 4), 0x70);  // title
    // Column 6 lies after the two letters and still belongs to the window's slot 1.
    EXPECT_EQ(headless_screen_attr(4, 6), kSlotAttr[1]);
    EXPECT_EQ(headless_screen_attr(3, 5), kSlotAttr[3]);

    ASSERT_EQ(win_set_palette(3, 0x1F), 0);
    EXPECT_EQ(headless_screen_attr(3, 3), 0x1F);  // frame
    EXPECT_EQ(headless_screen_attr(6, 10), 0x1F);
    EXPECT_EQ(headless_screen_attr(3, 4), 0x70);
    EXPECT_EQ(headless_screen_char(4, 4), 'A');
}

TEST_F(KitPaletteTest, BadPaletteArgumentsAreRefused) {
    EXPECT_EQ(win_set_palette(0, 0x10), WIN_ERR_ARGUMENT);
    EXPECT_EQ(win_set_palette(65, 0x10), WIN_ERR_ARGUMENT);
    EXPECT_EQ(win_set_palette(1, 256), WIN_ERR_ARGUMENT);
    EXPECT_EQ(win_set_palette(1, -1), WIN_ERR_ARGUMENT);
    EXPECT_EQ(win_set_default_attr(0), WIN_ERR_ARGUMENT);
    EXPECT_EQ(win_set_default_attr(65), WIN_ERR_ARGUMENT);
    EXPECT_EQ(win_set_fill_char(256), WIN_ERR_ARGUMENT);
    // After all the refusals slot 1 still has the attribute from SetUp.
    EXPECT_EQ(shown_attribute(1, 0), kSlotAttr[1]);
}

class MonoKitTest : public KitTest {
protected:
    bool mono() const override { return true; }
};

TEST_F(MonoKitTest, WindowsGoToTheMonochromeScreenOnly) {
    // The fixture sets only slots 1 to 6, so slot 14 keeps its mono default of 0x0F.
    const int window = shown_window(1, 5, 14, 2, 2);
    ASSERT_EQ(win_puts_at(window, 0, 0, 2, "MONO"), 0);
    const uint8_t* mono = video_memory(MONO_TEXT_SEGMENT) + 2 * SCREEN_ROW_BYTES + 2 * 2;
    // Ten bytes are five cells of character and attribute: four letters in slot 2, then one blank
    // in the window's slot 14.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mono), 10), "M\x2AO\x2AN\x2AO\x2A \x0F");
    const uint8_t* colour = video_memory(COLOR_TEXT_SEGMENT);
    for (int i = 0; i < SCREEN_BYTES; i += 2) {
        ASSERT_EQ(colour[i], ' ') << i;
        ASSERT_EQ(colour[i + 1], 0x07) << i;
    }
}

}  // namespace
