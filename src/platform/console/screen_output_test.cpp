/*
 * Drives the con_ calls on a headless screen and reads back characters, attributes and cursor from
 * the cells they should have changed. Three ways of counting meet here: con_gotoxy, con_wherex and
 * con_wherey count from 1 within the window, text_at and attr_at from 1 on the whole screen, and
 * the headless_ cursor and cell readers from 0 on the whole screen. A window must therefore be set
 * before a position in it means anything.
 */
#include <string>
#include <vector>

#include "platform/console/console_test_support.h"

namespace {

using console_test::attr_at;
using console_test::ConsoleTest;
using console_test::text_at;

// A fatal failure in SetUp keeps the test body from running, so no test here goes on after a
// win_init that did not return 0.
class ConsoleOutputTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    }
};

TEST_F(ConsoleOutputTest, CprintfWritesAtTheCursorInTheAttribute) {
    con_window(11, 5, 30, 10);
    con_textattr(0x1E);
    con_gotoxy(3, 2);
    EXPECT_EQ(con_cprintf("%s=%d", "n", 42), 4);
    // Window column 3 is screen column 11 + 3 - 1 = 13 and window row 2 is screen row 6, so the
    // text fills columns 13 to 16. Reading from 12 takes in an untouched cell on either side.
    EXPECT_EQ(text_at(12, 6, 6), " n=42 ");
    EXPECT_EQ(attr_at(13, 6), 0x1E);
    EXPECT_EQ(attr_at(16, 6), 0x1E);
    EXPECT_EQ(attr_at(17, 6), 0x07);
    EXPECT_EQ(con_wherex(), 7);
    EXPECT_EQ(con_wherey(), 2);
    EXPECT_EQ(headless_cursor_row(), 5);  // the BIOS cursor is the console's
    EXPECT_EQ(headless_cursor_col(), 16);
    EXPECT_EQ(con_gettextattr(), 0x1E);

    EXPECT_EQ(con_putch(0xFA), 0xFA);
    EXPECT_EQ(con_cputs("\x10!"), 2);
    // Bytes without a control meaning, such as 0x10, are stored as characters and move the cursor
    // on.
    EXPECT_EQ(text_at(13, 6, 7), "n=42\xFA\x10!");
    EXPECT_EQ(headless_console_text(), "");  // not the plain terminal
}

// The window is 5 x 3; the cells around it must stay as they were.
TEST_F(ConsoleOutputTest, OutputWrapsAtTheRightEdgeAndScrollsTheWindowOnly) {
    console_test::fill_screen_with_pattern();
    const std::string above = text_at(10, 2, 7);
    const std::string below = text_at(10, 6, 7);
    const std::string left = text_at(10, 4, 1);
    const std::string right = text_at(16, 4, 1);
    con_window(11, 3, 15, 5);
    con_textattr(0x4E);
    // 23 letters in 15 cells: O and then T fill the last cell and scroll the window, so A to J are
    // lost and UVW stands on the bottom row.
    con_cputs("ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(text_at(11, 3, 5), "KLMNO");
    EXPECT_EQ(text_at(11, 4, 5), "PQRST");
    EXPECT_EQ(text_at(11, 5, 5), "UVW  ");
    EXPECT_EQ(attr_at(15, 5), 0x4E);  // the scrolled-in blanks
    EXPECT_EQ(con_wherex(), 4);
    EXPECT_EQ(con_wherey(), 3);
    EXPECT_EQ(text_at(10, 2, 7), above);
    EXPECT_EQ(text_at(10, 6, 7), below);
    EXPECT_EQ(text_at(10, 4, 1), left);
    EXPECT_EQ(text_at(16, 4, 1), right);
}

// As in conio, filling the window's last cell scrolls at once.
TEST_F(ConsoleOutputTest, WritingTheLastCellScrolls) {
    con_window(1, 1, 80, 25);
    con_gotoxy(79, 25);
    con_cputs("yz");
    EXPECT_EQ(text_at(79, 24, 2), "yz");
    EXPECT_EQ(text_at(1, 25, 80), std::string(80, ' '));
    EXPECT_EQ(con_wherex(), 1);
    EXPECT_EQ(con_wherey(), 25);
}

// Every x and y here is relative to the window. A line feed keeps the column: in the first case c
// lands in column 7, right after b, one row down.
struct ControlCase {
    int x, y;  // where the output starts
    const char* text;
    const char* row;    // the window's row y afterwards, first 8 cells
    const char* below;  // and the row under it
    int end_x, end_y;
};

// Window 21..40 x 5..12: rows are 8 high.
// clang-format off
const ControlCase kControlCases[] = {
    {5, 2, "ab\ncd", "    ab  ", "      cd", 9, 3},
    {5, 2, "ab\rcd", "cd  ab  ", "        ", 3, 2},
    {3, 2, "\b\b\b\bX", "X       ", "        ", 2, 2},
    {5, 2, "ab\bZ", "    aZ  ", "        ", 7, 2},
    {5, 2, "a\ab", "    ab  ", "        ", 7, 2},
    {4, 7, "x\ny", "   x    ", "    y   ", 6, 8},
    {4, 8, "x\ny", "    y   ", "        ", 6, 8},  // row 8 after the scroll
};
// clang-format on

TEST_F(ConsoleOutputTest, ControlCharacters) {
    for (const ControlCase& c : kControlCases) {
        con_window(21, 5, 40, 12);
        con_clrscr();
        con_gotoxy(c.x, c.y);
        con_cputs(c.text);
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(text_at(21, 4 + c.y, 8), c.row);
        // Window row 8 is the last, so the row under it lies outside the window and the case's
        // below text is not compared.
        if (c.y < 8) {
            EXPECT_EQ(text_at(21, 5 + c.y, 8), c.below);
        }
        EXPECT_EQ(con_wherex(), c.end_x);
        EXPECT_EQ(con_wherey(), c.end_y);
    }
    con_window(21, 5, 40, 12);
    // A line feed scrolls only from the bottom row. No con_clrscr comes before it, because the y
    // left on window row 8 has to turn up on row 7, screen row 11.
    con_gotoxy(4, 8);
    con_cputs("\n");
    EXPECT_EQ(text_at(21, 11, 8), "    y   ");  // the last case's y moved up
}

TEST_F(ConsoleOutputTest, ClrscrBlanksTheWindowInTheAttributeAndHomes) {
    console_test::fill_screen_with_pattern();
    // A copy, since con_clrscr changes the video memory in place. Each cell is a character byte
    // followed by its attribute byte.
    const std::vector<uint8_t> before(plat::active_screen(), plat::active_screen() + SCREEN_BYTES);
    con_window(5, 5, 10, 8);
    con_textattr(0x4E);
    con_clrscr();
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            const size_t offset = static_cast<size_t>((y - 1) * SCREEN_ROW_BYTES + (x - 1) * 2);
            const bool inside = x >= 5 && x <= 10 && y >= 5 && y <= 8;
            ASSERT_EQ(headless_screen_char(y - 1, x - 1), inside ? ' ' : before[offset]) << x << "," << y;
            ASSERT_EQ(attr_at(x, y), inside ? 0x4E : before[offset + 1]) << x << "," << y;
        }
    }
    EXPECT_EQ(headless_cursor_row(), 4);
    EXPECT_EQ(headless_cursor_col(), 4);
    EXPECT_EQ(con_wherex(), 1);
    EXPECT_EQ(con_wherey(), 1);
}

TEST_F(ConsoleOutputTest, PositionsAndWindowsOutsideTheScreenAreIgnored) {
    con_window(11, 5, 30, 10);
    con_gotoxy(4, 3);
    // The window is 20 x 6, so 21 and 7 are the first column and row past it.
    const struct { int x, y; } outside[] = {{0, 1}, {1, 0}, {21, 1}, {1, 7}, {-1, -1}};
    for (const auto& p : outside) {
        con_gotoxy(p.x, p.y);
        EXPECT_EQ(con_wherex(), 4) << p.x << "," << p.y;
        EXPECT_EQ(con_wherey(), 3) << p.x << "," << p.y;
    }
    const struct {
        int left, top, right, bottom;
    } bad_windows[] = {{0, 1, 80, 25}, {1, 0, 80, 25},  {1, 1, 81, 25},
                       {1, 1, 80, 26}, {31, 5, 30, 10}, {11, 11, 30, 10}};
    // One check after the loop covers all six: a window wrongly accepted would shift where
    // con_gotoxy(20, 6) lands from screen column 30, row 10.
    for (const auto& w : bad_windows) con_window(w.left, w.top, w.right, w.bottom);
    con_gotoxy(20, 6);  // still the 20 x 6 window
    EXPECT_EQ(headless_cursor_col(), 29);
    EXPECT_EQ(headless_cursor_row(), 9);
}

TEST(MonoConsoleTest, OutputGoesToTheMonochromeScreen) {
    console_test::reset_platform(true);
    con_gotoxy(1, 1);
    con_cputs("mono");
    EXPECT_EQ(text_at(1, 1, 4), "mono");
    // Looking at both segments shows that the text reached the monochrome one and left the first
    // colour cell blank.
    EXPECT_EQ(video_memory(COLOR_TEXT_SEGMENT)[0], ' ');
    EXPECT_EQ(video_memory(MONO_TEXT_SEGMENT)[0], 'm');
}

}  // namespace
