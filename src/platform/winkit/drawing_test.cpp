/*
 * Runs the text, recolour, clear and scroll calls on small windows in a headless kit and compares
 * the characters and attributes that reach the screen. The fixture gives slots 1 to 6 distinct
 * attributes, so a cell's attribute tells which slot it was drawn in, while cells outside the
 * window keep 0x07. What the screen does not show directly, such as rows below the view, is
 * checked by making the kit draw again from the window's stored cells.
 */
#include <functional>
#include <string>

#include "platform/winkit/kit_test_support.h"

namespace {

using kit_test::KitTest;
using kit_test::screen_text;

class KitDrawingTest : public KitTest {};

TEST_F(KitDrawingTest, TextIsClippedAtTheLastColumnNotWrapped) {
    // The window covers screen rows 5 to 7 and columns 5 to 14.
    const int window = shown_window(3, 10, 1, 5, 5);
    ASSERT_EQ(win_puts_at(window, 0, 6, 2, "ABCDEFGH"), 0);
    // Row 2, column 9 is the window's last cell, index 29 of 30, so only the X has a place.
    ASSERT_EQ(win_puts_at(window, 2, 9, 2, "XYZ"), 0);
    // Eleven cells are read: six blanks, ABCD in window columns 6 to 9, and one cell beyond the
    // window.
    EXPECT_EQ(screen_text(5, 5, 11), "      ABCD ");
    EXPECT_EQ(headless_screen_attr(5, 14), kSlotAttr[2]);
    EXPECT_EQ(headless_screen_attr(5, 15), 0x07);  // the cell right of the window
    // Drawn anew from the window's cells: nothing went on to the next row.
    ASSERT_EQ(win_hide(window), 0);
    // Showing the window again repaints it from its stored cells, which would reveal text that had
    // run into another row.
    ASSERT_EQ(win_show(window, 1, 0), 0);
    EXPECT_EQ(screen_text(5, 5, 10), "      ABCD");
    EXPECT_EQ(screen_text(6, 5, 10), std::string(10, ' '));
    EXPECT_EQ(screen_text(7, 5, 11), "         X ");
}

TEST_F(KitDrawingTest, PrintfFormatsTextsLongerThanAScreenRowAndClipsThem) {
    const int window = shown_window(1, 80, 1, 0, 0);
    const std::string long_text(120, 'x');
    ASSERT_EQ(win_printf_at(window, 0, 0, 2, "%-6d|%s", 42, long_text.c_str()), 0);
    // The number padded to six cells and the bar take 7 of the 80 columns, leaving 73 for the x's.
    EXPECT_EQ(headless_screen_row(0), "42    |" + std::string(73, 'x'));
    ASSERT_EQ(win_printf_at(window, 0, 70, 3, "%05.1f", 3.14159), 0);
    // The number becomes the five characters 003.1 in columns 70 to 74; the x's on both sides show
    // that nothing else was overwritten.
    EXPECT_EQ(screen_text(0, 68, 12), "xx003.1xxxxx");
}

TEST_F(KitDrawingTest, PutcWritesOneCellOfAnyCodePageByte) {
    const int window = shown_window(1, 10, 1, 0, 0);
    ASSERT_EQ(win_putc_at(window, 0, 0, 2, 0xFA), 0);
    // A control code is stored as a plain character cell like any other byte.
    ASSERT_EQ(win_putc_at(window, 0, 1, 3, 0x10), 0);
    // Column 9 is the last one that is accepted.
    ASSERT_EQ(win_putc_at(window, 0, 9, 2, 0xC4), 0);
    EXPECT_EQ(headless_screen_char(0, 0), 0xFA);
    EXPECT_EQ(headless_screen_char(0, 1), 0x10);
    EXPECT_EQ(headless_screen_char(0, 9), 0xC4);
    EXPECT_EQ(headless_screen_attr(0, 1), kSlotAttr[3]);
    // Columns 2 to 8 lie between the written cells and must still be blank.
    EXPECT_EQ(screen_text(0, 2, 7), std::string(7, ' '));
}

TEST_F(KitDrawingTest, RecolorChangesSlotsOnlyAndAsManyCellsAsTheTextHas) {
    const int window = shown_window(1, 10, 1, 0, 0);
    ASSERT_EQ(win_puts_at(window, 0, 0, 2, "HELLO"), 0);
    // Three blanks recolour columns 1 to 3, and the letters there must survive.
    ASSERT_EQ(win_recolor_at(window, 0, 1, 3, "   "), 0);
    EXPECT_EQ(screen_text(0, 0, 6), "HELLO ");
    // H and O keep slot 2, ELL takes slot 3, and the sixth cell is a window blank in slot 1.
    const int expected[] = {kSlotAttr[2], kSlotAttr[3], kSlotAttr[3], kSlotAttr[3], kSlotAttr[2], kSlotAttr[1]};
    for (int col = 0; col < 6; ++col) EXPECT_EQ(headless_screen_attr(0, col), expected[col]) << col;
    // Clipped at the last column like text.
    ASSERT_EQ(win_recolor_at(window, 0, 8, 4, "     "), 0);
    EXPECT_EQ(headless_screen_attr(0, 9), kSlotAttr[4]);
    EXPECT_EQ(headless_screen_attr(0, 10), 0x07);
}

TEST_F(KitDrawingTest, SlotArgumentsOwnAndDefault) {
    const int window = shown_window(1, 10, 5, 0, 0);
    // The default slot differs from the window's own slot 5, so the two special arguments cannot
    // be mistaken for each other.
    ASSERT_EQ(win_set_default_attr(6), 0);
    ASSERT_EQ(win_puts_at(window, 0, 0, WIN_SLOT_OWN, "a"), 0);
    ASSERT_EQ(win_puts_at(window, 0, 1, 0, "b"), 0);
    // 64 is the highest valid slot. The fixture leaves it at the default palette's 0x07.
    ASSERT_EQ(win_puts_at(window, 0, 2, 64, "c"), 0);
    EXPECT_EQ(headless_screen_attr(0, 0), kSlotAttr[5]);
    EXPECT_EQ(headless_screen_attr(0, 1), kSlotAttr[6]);
    EXPECT_EQ(headless_screen_attr(0, 2), 0x07);
}

TEST_F(KitDrawingTest, CallsOutsideTheWindowWriteNothing) {
    // This is the only window, so window + 1 names none. Row 3 and column 10 are the first
    // positions outside it.
    const int window = shown_window(3, 10, 1, 5, 5);
    const std::vector<uint8_t> before = kit_test::screen_copy();
    const struct {
        const char* call;
        std::function<int()> run;
        int expected;
    } cases[] = {
        {"row below", [&] { return win_puts_at(window, 3, 0, 2, "x"); }, WIN_ERR_ARGUMENT},
        {"row above", [&] { return win_puts_at(window, -1, 0, 2, "x"); }, WIN_ERR_ARGUMENT},
        {"column past the end", [&] { return win_puts_at(window, 0, 10, 2, "x"); }, WIN_ERR_ARGUMENT},
        {"negative column", [&] { return win_putc_at(window, 0, -1, 2, 'x'); }, WIN_ERR_ARGUMENT},
        {"printf row", [&] { return win_printf_at(window, 3, 0, 2, "%d", 1); }, WIN_ERR_ARGUMENT},
        {"recolor row", [&] { return win_recolor_at(window, 3, 0, 2, "  "); }, WIN_ERR_ARGUMENT},
        {"slot 65", [&] { return win_puts_at(window, 0, 0, 65, "x"); }, WIN_ERR_ARGUMENT},
        {"slot -2", [&] { return win_putc_at(window, 0, 0, -2, 'x'); }, WIN_ERR_ARGUMENT},
        {"no text", [&] { return win_puts_at(window, 0, 0, 2, nullptr); }, WIN_ERR_ARGUMENT},
        {"no handle", [&] { return win_puts_at(window + 1, 0, 0, 2, "x"); }, WIN_ERR_HANDLE},
        {"handle 0", [&] { return win_clear(0); }, WIN_ERR_HANDLE},
        {"negative scroll", [&] { return win_scroll_up(window, -1); }, WIN_ERR_ARGUMENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.run(), c.expected) << c.call;
        // The whole screen is compared after each call, so a stray write is reported with the call
        // that made it.
        EXPECT_EQ(kit_test::screen_copy(), before) << c.call;
    }
}

TEST_F(KitDrawingTest, ClearBlanksTheWindowInItsOwnSlotWithTheFillCharacter) {
    // Set before the window is created, so its first blanks already use the dot.
    ASSERT_EQ(win_set_fill_char('.'), 0);
    const int window = shown_window(2, 4, 2, 0, 0);
    EXPECT_EQ(screen_text(0, 0, 5), ".... ");
    // Slot 3 differs from the window's slot 2, so clearing has to replace the attributes as well
    // as the letters.
    ASSERT_EQ(win_puts_at(window, 1, 0, 3, "WXYZ"), 0);
    ASSERT_EQ(win_clear(window), 0);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(screen_text(row, 0, 4), "....");
        for (int col = 0; col < 4; ++col) EXPECT_EQ(headless_screen_attr(row, col), kSlotAttr[2]);
    }
}

// One scroll of a window whose rows start as AAA, BBB, CCC and DDD, with the four rows expected
// afterwards.
struct ScrollCase {
    bool up;
    int lines;
    const char* rows[4];
};

// clang-format off
const ScrollCase kScrollCases[] = {
    {true, 0, {"AAA", "BBB", "CCC", "DDD"}},
    {true, 1, {"BBB", "CCC", "DDD", "   "}},
    {true, 3, {"DDD", "   ", "   ", "   "}},
    {true, 9, {"   ", "   ", "   ", "   "}},
    {false, 1, {"   ", "AAA", "BBB", "CCC"}},
    {false, 2, {"   ", "   ", "AAA", "BBB"}},
    {false, 4, {"   ", "   ", "   ", "   "}},
};
// clang-format on

TEST_F(KitDrawingTest, ScrollingMovesRowsAndBlanksTheFreedOnesInTheOwnSlot) {
    const int window = shown_window(4, 3, 1, 2, 2);
    for (const ScrollCase& c : kScrollCases) {
        for (int row = 0; row < 4; ++row) {
            // The rows are refilled for each case, so no case depends on the one before. They use
            // slot 2 to stand apart from blanks in the window's slot 1.
            const std::string text(3, static_cast<char>('A' + row));
            ASSERT_EQ(win_puts_at(window, row, 0, 2, text.c_str()), 0);
        }
        ASSERT_EQ(c.up ? win_scroll_up(window, c.lines) : win_scroll_down(window, c.lines), 0);
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(screen_text(2 + row, 2, 3), c.rows[row]) << (c.up ? "up " : "down ") << c.lines;
            // A blank row was freed and must be in slot 1; a moved row must have brought slot 2
            // along with its letters.
            const int slot = c.rows[row][0] == ' ' ? 1 : 2;
            EXPECT_EQ(headless_screen_attr(2 + row, 3), kSlotAttr[slot]) << c.lines << " row " << row;
        }
    }
}

// The whole virtual screen moves, not only what the view shows.
TEST_F(KitDrawingTest, ScrollingMovesRowsBelowTheView) {
    const int window = shown_window(4, 3, 1, 0, 0);
    // Only rows 0 and 1 are visible, so the next two writes change nothing on screen.
    ASSERT_EQ(win_set_view(window, 2, 3, 0, 0), 0);
    ASSERT_EQ(win_puts_at(window, 2, 0, 2, "CCC"), 0);
    ASSERT_EQ(win_puts_at(window, 3, 0, 2, "DDD"), 0);
    ASSERT_EQ(win_scroll_up(window, 1), 0);
    // CCC has moved from row 2 to row 1, the last row in view.
    EXPECT_EQ(screen_text(1, 0, 3), "CCC");
    // The view now shows rows 2 and 3: DDD, moved up from row 3, and the freed blank row.
    ASSERT_EQ(win_scroll_view_to(window, 2, 0), 0);
    EXPECT_EQ(screen_text(0, 0, 3), "DDD");
    EXPECT_EQ(screen_text(1, 0, 3), "   ");
}

}  // namespace
