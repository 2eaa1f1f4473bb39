/*
 * These tests draw frames and edge titles through the kit's calls and compare the result with the
 * headless screen, both its characters and its attributes. The fixture has already started the kit
 * and given slots 1 to 6 distinct attributes, so an attribute read back tells which slot drew a
 * cell. A window is created, located, framed or titled, and shown, and then rows are read just
 * outside its view, where the frame stands. The last test checks that refused calls leave the
 * screen as it was.
 */
#include <string>

#include "platform/winkit/kit_test_support.h"

namespace {

using kit_test::KitTest;
using kit_test::screen_text;

class KitFrameTest : public KitTest {};

TEST_F(KitFrameTest, FrameTakesTheSixCharactersInTheirOrderAndItsSlot) {
    // The view covers rows 2 to 4 and columns 10 to 14, so the frame stands one cell outside it,
    // in rows 1 and 5 and columns 9 and 15. Each line read is therefore 5 + 2 = 7 cells wide.
    shown_window(3, 5, 1, 2, 10, 2);
    EXPECT_EQ(screen_text(1, 9, 7), "<----->");
    for (int row = 2; row <= 4; ++row) EXPECT_EQ(screen_text(row, 9, 7), "|     |") << row;
    EXPECT_EQ(screen_text(5, 9, 7), "(-----)");

    EXPECT_EQ(headless_screen_attr(1, 9), kSlotAttr[2]);
    EXPECT_EQ(headless_screen_attr(3, 15), kSlotAttr[2]);
    EXPECT_EQ(headless_screen_attr(5, 12), kSlotAttr[2]);
    EXPECT_EQ(headless_screen_attr(3, 12), kSlotAttr[1]);
    // Nothing beyond the frame.
    EXPECT_EQ(headless_screen_attr(0, 9), 0x07);
    EXPECT_EQ(headless_screen_attr(3, 16), 0x07);
    EXPECT_EQ(headless_screen_attr(6, 12), 0x07);
}

TEST_F(KitFrameTest, PanelWithTheBoxFrameAndACentredTitle) {
    const int panel = win_create(4, 24, 3, 0);
    ASSERT_GT(panel, 0);
    ASSERT_EQ(win_locate(panel, 3, 2), 0);
    ASSERT_EQ(win_set_border(panel, 3, kit_test::kBoxFrame), 0);
    ASSERT_EQ(win_set_title(panel, WIN_TITLE_TOP, WIN_TITLE_CENTRE, 4, " Scan Stats "), 0);
    ASSERT_EQ(win_show(panel, 1, 0), 0);

    // The title has 12 characters with its outer spaces and the view 24 columns, which leaves (24
    // - 12) / 2 = 6 line cells on each side.
    const std::string line6(6, '\xC4');
    EXPECT_EQ(screen_text(2, 1, 26), "\xDA" + line6 + " Scan Stats " + line6 + "\xBF");
    EXPECT_EQ(screen_text(7, 1, 26), "\xC0" + std::string(24, '\xC4') + "\xD9");
    EXPECT_EQ(screen_text(4, 1, 1), "\xB3");
    EXPECT_EQ(screen_text(4, 26, 1), "\xB3");
    // The title in its slot, the rest of the edge in the frame's.
    EXPECT_EQ(headless_screen_attr(2, 7), kSlotAttr[3]);
    // The left corner is at column 1, so after six line cells the title fills columns 8 to 19.
    // Columns 7 and 20 are the nearest cells that keep the frame's slot.
    EXPECT_EQ(headless_screen_attr(2, 8), kSlotAttr[4]);
    EXPECT_EQ(headless_screen_attr(2, 19), kSlotAttr[4]);
    EXPECT_EQ(headless_screen_attr(2, 20), kSlotAttr[3]);
}

struct TitleCase {
    int view_cols;
    // A WIN_TITLE_ placement or a plain offset from the first cell after the corner. Left and
    // right keep one line cell free: "AB" on 10 columns starts at 1 or at 10 - 2 - 1 = 7. An
    // offset of 8 leaves room for only two of four characters. Centring puts the odd cell on the
    // right, so 24 - 11 = 13 splits into 6 and 7.
    int position;
    const char* title;
    const char* edge;  // the cells between the corners
};

// Odd and even differences, placements other than centred, clipping.
const TitleCase kTitleCases[] = {
    {24, WIN_TITLE_CENTRE, "ABCDEFGHIJKL", "------ABCDEFGHIJKL------"},
    {24, WIN_TITLE_CENTRE, "ABCDEFGHIJK", "------ABCDEFGHIJK-------"},
    {23, WIN_TITLE_CENTRE, "ABCDEFGHIJKL", "-----ABCDEFGHIJKL------"},
    {23, WIN_TITLE_CENTRE, "ABCDEFGHIJK", "------ABCDEFGHIJK------"},
    {10, WIN_TITLE_CENTRE, "ABCDEFGHIJ", "ABCDEFGHIJ"},
    {10, WIN_TITLE_CENTRE, "ABCDEFGHIJKLM", "ABCDEFGHIJ"},
    {10, WIN_TITLE_LEFT, "AB", "-AB-------"},
    {10, WIN_TITLE_RIGHT, "AB", "-------AB-"},
    {10, 0, "AB", "AB--------"},
    {10, 4, "AB", "----AB----"},
    {10, 8, "ABCD", "--------AB"},
};

// Titles are laid out on the view's width, on either edge.
TEST_F(KitFrameTest, TitlePlacementOnBothEdges) {
    // One row at screen row 10 puts the top edge in row 9 and the bottom edge in row 11. Its 30
    // columns are more than any view width in the table needs.
    const int window = win_create(1, 30, 1, 0);
    ASSERT_EQ(win_locate(window, 10, 5), 0);
    ASSERT_EQ(win_set_border(window, 2, kit_test::kMarkedFrame), 0);
    ASSERT_EQ(win_show(window, 1, 0), 0);
    for (const TitleCase& c : kTitleCases) {
        ASSERT_EQ(win_set_view(window, 1, c.view_cols, 0, 0), 0);
        const std::string plain(static_cast<size_t>(c.view_cols), '-');
        for (int side : {WIN_TITLE_TOP, WIN_TITLE_BOTTOM}) {
            ASSERT_EQ(win_set_title(window, side, c.position, 3, c.title), 0);
            const std::string top = screen_text(9, 5, c.view_cols);
            const std::string bottom = screen_text(11, 5, c.view_cols);
            EXPECT_EQ(side == WIN_TITLE_TOP ? top : bottom, c.edge) << c.title << " at " << c.position;
            EXPECT_EQ(side == WIN_TITLE_TOP ? bottom : top, plain) << c.title << " at " << c.position;
            // Even a title that fills or overruns the whole edge may not reach the corners, which
            // stand at columns 4 and 5 + view_cols.
            EXPECT_EQ(screen_text(9, 4, 1) + screen_text(11, 4, 1), "<(");  // corners stay
            EXPECT_EQ(screen_text(9, 5 + c.view_cols, 1) + screen_text(11, 5 + c.view_cols, 1), ">)");
            // An empty title clears this edge. Without it the next round would find the old title
            // where it expects a plain line.
            ASSERT_EQ(win_set_title(window, side, c.position, 3, ""), 0);
        }
    }
}

TEST_F(KitFrameTest, NewTitleReplacesTheOldOneOnScreen) {
    const int window = shown_window(2, 20, 1, 5, 5, 2);
    ASSERT_EQ(win_set_title(window, WIN_TITLE_TOP, WIN_TITLE_LEFT, 3, "LONG TITLE"), 0);
    EXPECT_EQ(screen_text(4, 5, 20), "-LONG TITLE---------");
    ASSERT_EQ(win_set_title(window, WIN_TITLE_TOP, WIN_TITLE_LEFT, 3, "AB"), 0);
    // The shorter title must give back the cells of the longer one: columns 8 to 15 return to line
    // characters, and column 8 also to the frame's slot.
    EXPECT_EQ(screen_text(4, 5, 20), "-AB-----------------");
    EXPECT_EQ(headless_screen_attr(4, 8), kSlotAttr[2]);
}

TEST_F(KitFrameTest, FrameAndTitleOfAHiddenWindowAppearWhenShown) {
    const int window = win_create(1, 8, 1, 0);
    ASSERT_EQ(win_locate(window, 3, 3), 0);
    // The title is set before there is a frame to carry it, and has to be kept until both appear.
    // On 8 columns its four characters leave two line cells on each side.
    ASSERT_EQ(win_set_title(window, WIN_TITLE_BOTTOM, WIN_TITLE_CENTRE, 3, "[ok]"), 0);
    ASSERT_EQ(win_set_border(window, 2, kit_test::kMarkedFrame), 0);
    EXPECT_EQ(screen_text(4, 2, 10), std::string(10, ' '));
    ASSERT_EQ(win_show(window, 1, 0), 0);
    EXPECT_EQ(screen_text(4, 2, 10), "(--[ok]--)");
}

TEST_F(KitFrameTest, BadFrameAndTitleArgumentsAreRefused) {
    const int window = shown_window(2, 10, 1, 5, 5);
    const std::vector<uint8_t> before = kit_test::screen_copy();
    EXPECT_EQ(win_set_border(window, 2, "-|<>)"), WIN_ERR_ARGUMENT);  // five characters
    EXPECT_EQ(win_set_border(window, 2, nullptr), WIN_ERR_ARGUMENT);
    EXPECT_EQ(win_set_border(window, 65, kit_test::kMarkedFrame), WIN_ERR_ARGUMENT);
    // Only one window exists, so the next handle names none.
    EXPECT_EQ(win_set_border(window + 1, 2, kit_test::kMarkedFrame), WIN_ERR_HANDLE);
    EXPECT_EQ(win_set_title(window, 3, WIN_TITLE_CENTRE, 2, "x"), WIN_ERR_ARGUMENT);
    EXPECT_EQ(win_set_title(window, WIN_TITLE_TOP, -4, 2, "x"), WIN_ERR_ARGUMENT);
    EXPECT_EQ(win_set_title(window, WIN_TITLE_TOP, WIN_TITLE_CENTRE, 2, nullptr), WIN_ERR_ARGUMENT);
    EXPECT_EQ(kit_test::screen_copy(), before);
}

}  // namespace
