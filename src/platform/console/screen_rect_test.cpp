/*
 * Checks copying rectangles of cells from the screen to a buffer and back. The pattern gives
 * neighbouring cells different contents, so a wrong offset or a stray write shows. One test moves
 * a block to another place and reads it again; the other checks that refused rectangles change
 * neither the buffer nor the screen.
 */
#include <vector>

#include "platform/console/console_test_support.h"

namespace {

using console_test::ConsoleTest;

class ConsoleRectTest : public ConsoleTest {};

TEST_F(ConsoleRectTest, GettextReadsCellsRowByRowAndPuttextWritesThemBack) {
    console_test::fill_screen_with_pattern();
    std::vector<uint8_t> cells(4 * 3 * 2);
    ASSERT_EQ(con_gettext(3, 2, 6, 4, cells.data()), 1);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            const size_t at = static_cast<size_t>((row * 4 + col) * 2);
            // The buffer's first cell is screen cell (3, 2), which is row 1, column 2 for the
            // 0-based readers.
            EXPECT_EQ(cells[at], headless_screen_char(1 + row, 2 + col)) << row << "," << col;
            EXPECT_EQ(cells[at + 1], headless_screen_attr(1 + row, 2 + col)) << row << "," << col;
        }
    }

    // Touches column 80 and row 25, the last ones accepted.
    ASSERT_EQ(con_puttext(77, 23, 80, 25, cells.data()), 1);
    std::vector<uint8_t> copied(cells.size());
    ASSERT_EQ(con_gettext(77, 23, 80, 25, copied.data()), 1);
    EXPECT_EQ(copied, cells);
    EXPECT_EQ(headless_screen_char(22, 75), 'A' + (22 * 80 + 75) % 26);  // left of the copy
}

TEST_F(ConsoleRectTest, RectanglesOffTheScreenOrInvertedAreRefused) {
    console_test::fill_screen_with_pattern();
    const std::vector<uint8_t> screen(plat::active_screen(), plat::active_screen() + SCREEN_BYTES);
    const struct {
        int left, top, right, bottom;
    } refused[] = {{0, 1, 5, 5}, {1, 0, 5, 5}, {1, 1, 81, 5}, {1, 1, 5, 26}, {6, 1, 5, 5}, {1, 6, 5, 5}};
    // Sized for 81 x 26 cells, more than any rectangle below spans; the 0xEE filler reveals a
    // write.
    std::vector<uint8_t> cells(81 * 26 * 2, 0xEE);
    for (const auto& r : refused) {
        EXPECT_EQ(con_gettext(r.left, r.top, r.right, r.bottom, cells.data()), 0) << r.left << "," << r.top;
        EXPECT_EQ(con_puttext(r.left, r.top, r.right, r.bottom, cells.data()), 0) << r.left << "," << r.top;
    }
    EXPECT_EQ(cells, std::vector<uint8_t>(cells.size(), 0xEE));
    EXPECT_EQ(std::vector<uint8_t>(plat::active_screen(), plat::active_screen() + SCREEN_BYTES), screen);

    EXPECT_EQ(con_gettext(1, 1, 80, 25, cells.data()), 1);
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), cells.begin()));
    // The full screen takes 80 * 25 * 2 = 4000 bytes, and the byte after them must be untouched.
    EXPECT_EQ(cells[SCREEN_BYTES], 0xEE);
}

}  // namespace
