/*
 * These tests look at windows larger than their views: which part is visible, how it scrolls, and
 * what happens when a view is resized, moved or pushed past the screen's edge. Contents are
 * written in window coordinates and read back in screen coordinates, so each expected text follows
 * from the view's origin and its place on screen. Numbered lines make the visible origin readable
 * from the screen itself. Other checks look at cells a window has left, which must show the
 * desktop again.
 */
#include <cstdio>
#include <string>

#include "platform/winkit/kit_test_support.h"

namespace {

using kit_test::KitTest;
using kit_test::screen_text;

class KitViewTest : public KitTest {
protected:
    // A help-like window: 100 numbered lines of 78 columns seen through a
    // framed 23-row view that covers the whole screen.
    int numbered_window() {
        const int window = win_create(100, 78, 1, 0);
        EXPECT_GT(window, 0);
        EXPECT_EQ(win_set_view(window, 23, 78, 0, 0), 0);
        // With the view at (1, 1), 23 rows and 78 columns leave exactly one cell on each side for
        // the frame, in rows 0 and 24 and columns 0 and 79.
        EXPECT_EQ(win_locate(window, 1, 1), 0);
        EXPECT_EQ(win_set_border(window, 2, kit_test::kMarkedFrame), 0);
        for (int row = 0; row < 100; ++row) EXPECT_EQ(win_printf_at(window, row, 0, WIN_SLOT_OWN, "LINE %03d", row), 0);
        return window;
    }
    static std::string line(int number) {
        char text[24];
        std::snprintf(text, sizeof text, "LINE %03d", number);
        return text;
    }
    static void expect_lines_from(int first) {
        // Screen row 1 shows window row first, hence the subtraction of 1.
        for (int row = 1; row <= 23; ++row) EXPECT_EQ(screen_text(row, 1, 8), line(first + row - 1)) << row;
    }
};

TEST_F(KitViewTest, TallWindowShowsTwentyThreeRowsInsideItsFrame) {
    const int window = numbered_window();
    ASSERT_EQ(win_show(window, 1, 0), 0);
    expect_lines_from(0);
    EXPECT_EQ(screen_text(0, 0, 2) + screen_text(0, 79, 1), "<->");
    EXPECT_EQ(screen_text(24, 0, 2) + screen_text(24, 79, 1), "(-)");
    EXPECT_EQ(screen_text(12, 0, 1) + screen_text(12, 79, 1), "||");
}

TEST_F(KitViewTest, ScrollViewToMovesTheOriginAndClampsIt) {
    const int window = numbered_window();
    ASSERT_EQ(win_show(window, 1, 0), 0);
    const struct {
        int requested;
        int shown;
    } cases[] = {{40, 40}, {77, 77}, {95, 77}, {-5, 0}, {23, 23}};
    for (const auto& c : cases) {
        ASSERT_EQ(win_scroll_view_to(window, c.requested, 0), 0);
        SCOPED_TRACE(c.requested);
        expect_lines_from(c.shown);
        EXPECT_EQ(screen_text(24, 0, 3), "(--");  // the frame stays put
    }
}

TEST_F(KitViewTest, WritesOutsideTheViewWaitUntilItComesThere) {
    const int window = numbered_window();
    ASSERT_EQ(win_show(window, 1, 0), 0);
    const std::vector<uint8_t> before = kit_test::screen_copy();
    // With the origin at 0 the view shows rows 0 to 22, so row 50 is stored without any change on
    // screen.
    ASSERT_EQ(win_puts_at(window, 50, 0, 3, "CHANGED!"), 0);
    EXPECT_EQ(kit_test::screen_copy(), before);
    ASSERT_EQ(win_scroll_view_to(window, 45, 0), 0);
    // Row 50 seen from origin 45 is the sixth row of the view, and the view begins at screen row
    // 1: 50 - 45 + 1 = 6.
    EXPECT_EQ(screen_text(6, 1, 8), "CHANGED!");
    EXPECT_EQ(headless_screen_attr(6, 1), kSlotAttr[3]);
}

TEST_F(KitViewTest, ViewWithAColumnOrigin) {
    const int window = win_create(5, 20, 1, 0);
    ASSERT_EQ(win_puts_at(window, 2, 0, 2, "abcdefghijklmnopqrst"), 0);
    ASSERT_EQ(win_puts_at(window, 3, 0, 2, "ABCDEFGHIJKLMNOPQRST"), 0);
    // Window row 2 from column 10 on starts with "k". The view stands at screen column 4, so the
    // blank on either side in the checks is desktop.
    ASSERT_EQ(win_set_view(window, 2, 5, 2, 10), 0);
    ASSERT_EQ(win_locate(window, 4, 4), 0);
    ASSERT_EQ(win_show(window, 1, 0), 0);
    EXPECT_EQ(screen_text(4, 3, 7), " klmno ");
    EXPECT_EQ(screen_text(5, 3, 7), " KLMNO ");
    EXPECT_EQ(headless_screen_attr(4, 3), 0x07);
    // The furthest origin for this view, 5 - 2 = 3 and 20 - 5 = 15. The second visible row is
    // window row 4, which was never written.
    ASSERT_EQ(win_scroll_view_to(window, 3, 15), 0);
    EXPECT_EQ(screen_text(4, 4, 5), "PQRST");
    EXPECT_EQ(screen_text(5, 4, 5), "     ");
}

TEST_F(KitViewTest, ViewsThatDoNotFitTheWindowAreRefused) {
    const int window = win_create(5, 20, 1, 0);
    const struct {
        // Sizes of 0, sizes beyond 5 x 20, and origins that are negative or push the view over the
        // end: 4 + 2 rows exceeds 5, and 16 + 5 columns exceeds 20.
        int rows, cols, origin_row, origin_col;
    } cases[] = {{0, 5, 0, 0}, {6, 5, 0, 0}, {2, 21, 0, 0}, {2, 5, 4, 0}, {2, 5, 0, 16}, {2, 5, -1, 0}, {2, 5, 0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(win_set_view(window, c.rows, c.cols, c.origin_row, c.origin_col), WIN_ERR_ARGUMENT)
            << c.rows << "x" << c.cols << " at " << c.origin_row << "," << c.origin_col;
    }
    EXPECT_EQ(win_set_view(window, 5, 20, 0, 0), 0);
    EXPECT_EQ(win_set_view(window, 1, 1, 4, 19), 0);
}

TEST_F(KitViewTest, ShrinkingTheViewUncoversWhatItCovered) {
    const int window = shown_window(4, 10, 1, 5, 5, 2);
    // The frame shrinks with the view, from rows 4 to 9 down to rows 4 to 7, and from columns 4 to
    // 15 down to columns 4 to 9. The cells given up must return to the desktop in both character
    // and attribute.
    ASSERT_EQ(win_set_view(window, 2, 4, 0, 0), 0);
    EXPECT_EQ(screen_text(4, 4, 12), "<---->      ");
    EXPECT_EQ(screen_text(7, 4, 12), "(----)      ");
    EXPECT_EQ(screen_text(9, 4, 12), std::string(12, ' '));
    EXPECT_EQ(headless_screen_attr(5, 12), 0x07);
    EXPECT_EQ(headless_screen_attr(9, 4), 0x07);
}

TEST_F(KitViewTest, LocatingAShownWindowMovesIt) {
    const int window = shown_window(2, 3, 1, 1, 1, 2);
    ASSERT_EQ(win_puts_at(window, 0, 0, 3, "abc"), 0);
    ASSERT_EQ(win_locate(window, 10, 20), 0);
    EXPECT_EQ(screen_text(10, 19, 5), "|abc|");
    // The old frame covered rows 0 to 3 and columns 0 to 4, so this reads the whole area the
    // window left.
    for (int row = 0; row <= 3; ++row) EXPECT_EQ(screen_text(row, 0, 5), "     ") << row;
    EXPECT_EQ(headless_screen_attr(1, 1), 0x07);
}

// Only the part on screen is drawn; the rest is simply not there.
TEST_F(KitViewTest, WindowPartlyOffTheScreen) {
    // Only window rows 0 to 4 and columns 0 to 9 fall on the screen, with the frame's top edge in
    // row 19 and its left edge in column 69.
    const int window = shown_window(10, 20, 1, 20, 70, 2);
    ASSERT_EQ(win_puts_at(window, 4, 0, 3, "0123456789ABCDEFGHIJ"), 0);
    EXPECT_EQ(screen_text(24, 70, 10), "0123456789");
    EXPECT_EQ(screen_text(19, 69, 11), "<----------");
    ASSERT_EQ(win_locate(window, -3, -5), 0);
    // Window row 4 now stands at -3 + 4 = 1. Five columns are cut off on the left, and the right
    // frame edge falls at -5 + 20 = 15.
    EXPECT_EQ(screen_text(1, 0, 16), "56789ABCDEFGHIJ|");
    EXPECT_EQ(screen_text(24, 0, 16), std::string(16, ' '));
    EXPECT_EQ(win_locate(window, 5000, 0), WIN_ERR_ARGUMENT);
}

}  // namespace
