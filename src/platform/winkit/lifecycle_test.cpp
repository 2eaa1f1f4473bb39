/*
 * Checks how the window kit starts and stops, by calling its public functions and reading the
 * results from the headless screen, the cursor and the runtime state. The fixture resets the
 * platform before a test and shuts the kit down after it, so a test may end with the kit still
 * running. Between those two points a test calls win_init itself, because the other calls are
 * refused until the kit has started.
 */
#include <functional>

#include "platform/winkit/kit_test_support.h"

namespace {

class KitLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { kit_test::reset_platform(false); }
    // Also runs after tests that never started the kit or have already stopped it, so win_shutdown
    // has to accept a kit that is not running.
    void TearDown() override { win_shutdown(); }
};

TEST_F(KitLifecycleTest, EveryCallBeforeTheKitStartsIsRefused) {
    const std::vector<uint8_t> before = kit_test::screen_copy();
    // Wrapping the calls in one signature lets a single loop check them. Window 1 does not exist
    // here, yet the expected answer is WIN_ERR_STATE, so the started check has to come before the
    // handle check.
    const std::function<int()> calls[] = {
        [] { return win_create(1, 1, 1, 0); },
        [] { return win_locate(1, 0, 0); },
        [] { return win_set_view(1, 1, 1, 0, 0); },
        [] { return win_scroll_view_to(1, 0, 0); },
        [] { return win_set_border(1, 1, kit_test::kBoxFrame); },
        [] { return win_set_title(1, 1, -3, 1, "x"); },
        [] { return win_set_palette(1, 0x70); },
        [] { return win_set_default_attr(1); },
        [] { return win_set_fill_char(' '); },
        [] { return win_show(1, 1, 0); },
        [] { return win_hide(1); },
        [] { return win_puts_at(1, 0, 0, 1, "x"); },
        [] { return win_printf_at(1, 0, 0, 1, "%d", 1); },
        [] { return win_putc_at(1, 0, 0, 1, 'x'); },
        [] { return win_recolor_at(1, 0, 0, 1, "x"); },
        [] { return win_clear(1); },
        [] { return win_scroll_up(1, 1); },
        [] { return win_scroll_down(1, 1); },
        [] { return win_cursor_show(); },
        [] { return win_cursor_hide(); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(calls[i](), WIN_ERR_STATE) << "call " << i;
    // A refused call must leave no trace: the cells are unchanged, the cursor stays visible and
    // the screen is not marked active.
    EXPECT_EQ(kit_test::screen_copy(), before);
    EXPECT_TRUE(headless_cursor_visible());
    EXPECT_FALSE(plat::runtime().screen_active);
}

TEST_F(KitLifecycleTest, StartArguments) {
    // Accepted values stand beside refused neighbours: 1 and 64 windows start the kit, 0 and 65 do
    // not, and hide_cursor may be 0 or 1 but not 2.
    const struct {
        int video_mode, text_mode, max_windows, hide_cursor;
        bool starts;
        // clang-format off
    } cases[] = {
        {-1, 3, 10, 1, true}, {2, 2, 1, 0, true},   {7, 7, 64, 0, true},   {3, 3, 10, 1, true},
        {4, 3, 10, 1, false}, {-1, 1, 10, 1, false}, {-1, 3, 0, 1, false}, {-1, 3, 65, 1, false},
        {-1, 3, 10, 2, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        const int result = win_init(c.video_mode, c.text_mode, c.max_windows, c.hide_cursor);
        EXPECT_EQ(result == 0, c.starts) << c.video_mode << " " << c.text_mode << " " << c.max_windows << " "
                                         << c.hide_cursor;
        EXPECT_EQ(plat::runtime().screen_active, c.starts);
        // Called after refused starts too. After an accepted one it is required, since win_init on
        // a running kit answers WIN_ERR_STATE and would spoil the next case.
        win_shutdown();
        EXPECT_FALSE(plat::runtime().screen_active);
    }
}

TEST_F(KitLifecycleTest, StartingTwiceIsRefused) {
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    EXPECT_EQ(win_init(-1, 3, 10, 1), WIN_ERR_STATE);
    // The refused second start must not stop the kit that the first one started.
    EXPECT_TRUE(plat::runtime().screen_active);
}

TEST_F(KitLifecycleTest, NoMoreWindowsThanAskedFor) {
    ASSERT_EQ(win_init(-1, 3, 3, 1), 0);
    EXPECT_EQ(win_create(1, 1, 1, 0), 1);
    EXPECT_EQ(win_create(1, 1, 1, 0), 2);
    EXPECT_EQ(win_create(1, 1, 1, 0), 3);
    // The arguments equal those of the three calls that worked, so only the limit of 3 given to
    // win_init can refuse this one.
    EXPECT_EQ(win_create(1, 1, 1, 0), WIN_ERR_STATE);
}

TEST_F(KitLifecycleTest, WindowSizesAndCreationArguments) {
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    const struct {
        // Each row breaks a single limit, for example 1001 rows, 257 columns, slot 65 or a nonzero
        // flag, so no other check can hide a missing one.
        int rows, cols, slot, flags;
    } refused[] = {{0, 10, 1, 0}, {1001, 10, 1, 0}, {10, 0, 1, 0}, {10, 257, 1, 0}, {10, 10, 65, 0}, {10, 10, 1, 1}};
    for (const auto& c : refused) {
        EXPECT_EQ(win_create(c.rows, c.cols, c.slot, c.flags), WIN_ERR_ARGUMENT) << c.rows << "x" << c.cols;
    }
    const int largest = win_create(1000, 256, 1, 0);
    ASSERT_GT(largest, 0);
    // Row 999, column 255 is the last of the 1000 x 256 = 256000 cells, which shows the whole
    // buffer can be addressed.
    EXPECT_EQ(win_puts_at(largest, 999, 255, 1, "x"), 0);
}

TEST_F(KitLifecycleTest, ShutdownRemovesTheWindowsAndKeepsThePicture) {
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    const int window = win_create(1, 5, 1, 0);
    ASSERT_EQ(win_puts_at(window, 0, 0, 1, "HELLO"), 0);
    ASSERT_EQ(win_show(window, 1, 0), 0);
    win_shutdown();
    EXPECT_EQ(headless_screen_row(0).substr(0, 5), "HELLO");
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    // A new start begins with no windows, so the old handle is refused and numbering begins at 1
    // again.
    EXPECT_EQ(win_hide(window), WIN_ERR_HANDLE);
    EXPECT_EQ(win_create(1, 1, 1, 0), 1);
}

TEST_F(KitLifecycleTest, CursorShapes) {
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    EXPECT_FALSE(headless_cursor_visible());
    ASSERT_EQ(win_cursor_show(), 0);
    EXPECT_TRUE(headless_cursor_visible());
    EXPECT_EQ(plat::cursor().start_line, 6);
    EXPECT_EQ(plat::cursor().end_line, 7);
    ASSERT_EQ(win_cursor_hide(), 0);
    EXPECT_FALSE(headless_cursor_visible());
    win_shutdown();
    EXPECT_TRUE(headless_cursor_visible());  // as it was before the kit

    // With hide_cursor 0 the start leaves the cursor visible, where the start with 1 above hid it.
    ASSERT_EQ(win_init(-1, 3, 10, 0), 0);
    EXPECT_TRUE(headless_cursor_visible());
}

TEST_F(KitLifecycleTest, MonochromeCursorShape) {
    // Replaces the reset done in SetUp, so it has to come before win_init.
    kit_test::reset_platform(true);
    ASSERT_EQ(win_init(-1, 7, 10, 1), 0);
    ASSERT_EQ(win_cursor_show(), 0);
    EXPECT_EQ(plat::cursor().start_line, 11);
    EXPECT_EQ(plat::cursor().end_line, 12);
}

}  // namespace
