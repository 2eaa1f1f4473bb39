/*
 * These tests overlap windows and check which one each screen cell shows as windows are shown,
 * raised, hidden or drawn into. Most compare copies of the whole screen taken before and after, so
 * a single stray cell or attribute fails them. Two tests also write straight into video memory, as
 * a popup would, and require kit calls on other cells or on covered windows to leave those bytes
 * alone. Such writes are unknown to the kit, so it must not repaint more than a call needs.
 */
#include <algorithm>
#include <string>

#include "platform/winkit/kit_test_support.h"

namespace {

using kit_test::KitTest;
using kit_test::screen_text;

class KitStackingTest : public KitTest {};

// The screen under all windows: a pattern the kit cannot make up.
void restart_on_patterned_desktop() {
    // The kit copies the screen as its desktop when it starts, so it has to be stopped before the
    // pattern is written and started again afterwards.
    win_shutdown();
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            // The letter moves along with row and column and the attribute with the row, so a cell
            // restored from the wrong place is likely to show. Cell (3, 3) holds 'g' with
            // attribute 4.
            kit_test::poke_cell(row, col, static_cast<uint8_t>('a' + (row + col) % 26), static_cast<uint8_t>(row + 1));
        }
    }
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    // Starting again reset the palette, so the attributes set by the fixture are gone.
    ASSERT_EQ(win_set_palette(1, 0x17), 0);
    ASSERT_EQ(win_set_palette(2, 0x2A), 0);
    ASSERT_EQ(win_set_palette(3, 0x3B), 0);
}

TEST_F(KitStackingTest, HidingRestoresExactlyWhatLayBeneath) {
    restart_on_patterned_desktop();
    const std::vector<uint8_t> desktop = kit_test::screen_copy();
    const int lower = shown_window(6, 20, 1, 3, 3, 2);
    const std::vector<uint8_t> with_lower = kit_test::screen_copy();

    // Over the lower window's frame corner, partly over the desktop.
    const int upper = shown_window(4, 10, 3, 8, 18, 3);
    EXPECT_EQ(screen_text(7, 17, 12), "<---------->");
    EXPECT_EQ(headless_screen_attr(9, 20), 0x3B);

    ASSERT_EQ(win_hide(upper), 0);
    EXPECT_EQ(kit_test::screen_copy(), with_lower);
    ASSERT_EQ(win_hide(lower), 0);
    EXPECT_EQ(kit_test::screen_copy(), desktop);
    // Hiding again changes nothing.
    EXPECT_EQ(win_hide(lower), 0);
    EXPECT_EQ(kit_test::screen_copy(), desktop);
}

TEST_F(KitStackingTest, ShowOnTopRaisesAWindowAndShowInPlaceKeepsItBelow) {
    const int first = win_create(3, 6, 1, 0);
    const int second = win_create(3, 6, 2, 0);
    ASSERT_EQ(win_puts_at(first, 1, 0, 1, "FIRST"), 0);
    ASSERT_EQ(win_puts_at(second, 1, 0, 2, "SECOND"), 0);
    ASSERT_EQ(win_locate(second, 0, 3), 0);

    ASSERT_EQ(win_show(second, 1, 0), 0);
    ASSERT_EQ(win_show(first, 0, 0), 0);  // created earlier, so beneath
    // The windows share columns 3 to 5. With the second on top only "FIR" of the first is left;
    // once the first is raised, the second shows just its last three letters, "OND".
    EXPECT_EQ(screen_text(1, 0, 9), "FIRSECOND");

    ASSERT_EQ(win_show(first, 1, 0), 0);
    EXPECT_EQ(screen_text(1, 0, 9), "FIRST OND");
    ASSERT_EQ(win_show(second, 1, 0), 0);
    EXPECT_EQ(screen_text(1, 0, 9), "FIRSECOND");
}

// Drawing into a covered window keeps to the cells it shows; what it drew
// beneath appears when the cover goes.
TEST_F(KitStackingTest, DrawingUnderAnotherWindowStaysHiddenUntilUncovered) {
    const int lower = shown_window(3, 20, 1, 5, 0);
    const int upper = shown_window(3, 5, 2, 5, 5);
    ASSERT_EQ(win_puts_at(lower, 1, 0, 3, "0123456789AB"), 0);
    // The upper window covers columns 5 to 9, so the digits 5 to 9 are stored but not seen, and
    // "AB" follows at columns 10 and 11.
    EXPECT_EQ(screen_text(6, 0, 13), "01234     AB ");
    EXPECT_EQ(headless_screen_attr(6, 6), 0x2A);
    // Clearing must also reach the covered cells, or the digits would turn up when the upper
    // window is hidden.
    ASSERT_EQ(win_clear(lower), 0);
    // The text takes columns 4 to 6, with "b" and "c" beneath the upper window.
    ASSERT_EQ(win_puts_at(lower, 2, 4, 3, "abc"), 0);
    ASSERT_EQ(win_hide(upper), 0);
    EXPECT_EQ(screen_text(6, 0, 12), std::string(12, ' '));
    EXPECT_EQ(screen_text(7, 0, 8), "    abc ");
    EXPECT_EQ(headless_screen_attr(7, 5), 0x3B);
}

TEST_F(KitStackingTest, DrawingIntoAHiddenWindowLeavesTheScreenAlone) {
    const int window = win_create(5, 5, 1, 0);
    const std::vector<uint8_t> before = kit_test::screen_copy();
    ASSERT_EQ(win_puts_at(window, 0, 0, 2, "xxxxx"), 0);
    ASSERT_EQ(win_clear(window), 0);
    ASSERT_EQ(win_scroll_up(window, 1), 0);
    ASSERT_EQ(win_locate(window, 3, 3), 0);
    ASSERT_EQ(win_set_border(window, 2, kit_test::kMarkedFrame), 0);
    EXPECT_EQ(kit_test::screen_copy(), before);
}

// The program's popups are copied straight into video memory; kit calls
// elsewhere must leave them standing.
TEST_F(KitStackingTest, DirectVideoWritesSurviveKitCallsElsewhere) {
    const int background = shown_window(25, 80, 1, 0, 0);
    const int panel = shown_window(3, 10, 2, 2, 2, 2);
    const int other = win_create(2, 10, 3, 0);
    ASSERT_EQ(win_locate(other, 20, 50), 0);
    for (int row = 9; row <= 15; ++row) {
        // The popup fills rows 9 to 15 and columns 9 to 70. The panel's frame ends at row 5 and
        // the other window starts at row 20, so neither touches it.
        for (int col = 9; col <= 70; ++col) kit_test::poke_cell(row, col, '#', 0x4F);
    }
    const std::vector<uint8_t> with_popup = kit_test::screen_copy();

    ASSERT_EQ(win_puts_at(background, 8, 0, 3, "status line"), 0);
    // Rows 8 and 16 border the popup directly, so a repaint even one row too large would damage
    // it.
    ASSERT_EQ(win_recolor_at(background, 16, 0, 3, std::string(80, ' ').c_str()), 0);
    ASSERT_EQ(win_puts_at(panel, 0, 0, 3, "value"), 0);
    ASSERT_EQ(win_set_title(panel, WIN_TITLE_TOP, WIN_TITLE_CENTRE, 3, "T"), 0);
    ASSERT_EQ(win_show(other, 1, 0), 0);
    ASSERT_EQ(win_hide(other), 0);
    ASSERT_EQ(win_hide(panel), 0);
    // Slot 3 is in use above and below the popup, and recolouring it must not sweep across the
    // rows between.
    ASSERT_EQ(win_set_palette(3, 0x71), 0);

    const std::vector<uint8_t> now = kit_test::screen_copy();
    for (int row = 9; row <= 15; ++row) {
        // Offsets are in bytes, two to a cell; the end column 71 is one past the popup's last.
        const size_t from = static_cast<size_t>(row * SCREEN_ROW_BYTES + 9 * 2);
        const size_t to = static_cast<size_t>(row * SCREEN_ROW_BYTES + 71 * 2);
        EXPECT_TRUE(std::equal(now.begin() + from, now.begin() + to, with_popup.begin() + from)) << row;
    }
    EXPECT_EQ(screen_text(8, 0, 11), "status line");
    EXPECT_EQ(headless_screen_attr(16, 40), 0x71);
}

// A popup over a window that covers another: drawing into the covered one,
// even all over it, must not reach the popup's cells.
TEST_F(KitStackingTest, CallsOnACoveredWindowLeaveWhatCoversItAlone) {
    const int background = shown_window(25, 80, 1, 0, 0);
    shown_window(3, 10, 2, 2, 2, 2);
    // These cells lie inside the panel's view, which the panel owns, so drawing in the background
    // has no claim on them.
    for (int col = 3; col <= 8; ++col) kit_test::poke_cell(3, col, '#', 0x4F);
    const std::string blanks(80, ' ');
    const std::vector<uint8_t> with_popup = kit_test::screen_copy();

    ASSERT_EQ(win_puts_at(background, 3, 0, 3, std::string(80, '=').c_str()), 0);
    ASSERT_EQ(win_recolor_at(background, 3, 0, 2, blanks.c_str()), 0);
    ASSERT_EQ(win_scroll_up(background, 1), 0);
    ASSERT_EQ(win_clear(background), 0);
    ASSERT_EQ(win_puts_at(background, 3, 0, 3, std::string(80, '=').c_str()), 0);

    // From the left: background, panel frame, one panel blank, six popup cells, three panel
    // blanks, panel frame, background.
    EXPECT_EQ(screen_text(3, 0, 15), "=| ######   |==");
    for (int col = 3; col <= 8; ++col) EXPECT_EQ(headless_screen_attr(3, col), 0x4F) << col;
    EXPECT_EQ(headless_screen_attr(3, 0), 0x3B);
    // Guards against passing merely because nothing was drawn at all.
    EXPECT_NE(kit_test::screen_copy(), with_popup);
}

}  // namespace
