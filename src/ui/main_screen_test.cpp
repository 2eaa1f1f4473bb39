/*
 * Checks the finished main screen by reading characters and attributes back from a headless
 * screen. The MainScreen tests run once per adapter kind, with the bool parameter choosing mono.
 * The count and status line tests start a default screen and compare what the drawing functions
 * leave on it.
 */
#include "ui/main_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_fixture.h"
#include "ui/palette.h"
#include "ui/panel_fields.h"

namespace {

class MainScreen : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        HeadlessConfig config;
        config.mono = GetParam();
        start_screen(config);
    }
    // The attribute a slot gives, seen through a cell of the list window.
    uint8_t slot_attribute(int slot) {
        win_puts_at(list_window, 0, 0, slot, "X");
        // The list window's first inside cell is screen cell (10, 1), where the "X" has just been
        // written.
        return headless_screen_attr(10, 1);
    }
};

TEST_P(MainScreen, PaletteDependsOnTheAdapterOnlyForTheCursorBarsAndTheMark) {
    const bool mono = GetParam();
    struct Case {
        int slot;
        uint8_t colour, mono;
    };
    // clang-format off
    const Case cases[] = {
        {1, 0x57, 0x57}, {2, 0x5F, 0x5F},  {4, 0x70, 0x70},  {5, 0x0F, 0x0F},  {8, 0x9E, 0xF0},
        {9, 0x4D, 0x4D}, {10, 0x5E, 0x5E}, {11, 0x1E, 0x70}, {12, 0x4F, 0x4F}, {15, 0x74, 0x74},
        {16, 0xDE, 0xDF}, {62, 0x0B, 0x0B}, {63, 0x4E, 0x4E}, {14, 0x05, 0x0F},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(slot_attribute(c.slot), mono ? c.mono : c.colour) << "slot " << c.slot;
}

TEST_P(MainScreen, AfterTheBuildTheHiddenWindowsStayHidden) {
    EXPECT_EQ(headless_screen_row(8), std::string(80, ' ')) << "status line blank";
    EXPECT_EQ(headless_screen_row(12).substr(14, 10), std::string(10, ' ')) << "no progress window";
    // The help window's frame would run along screen row 0, so a readable "F1-Help" shows that it
    // is hidden.
    EXPECT_EQ(headless_screen_row(0).substr(1, 7), "F1-Help") << "no help window over the key bar";
    // The Scan Style panel's inside starts at (5, 31), so screen column 39 is its column 8, just
    // after the label.
    EXPECT_EQ(headless_screen_row(5).substr(39, 3), "*.*");
    EXPECT_EQ(headless_screen_row(6).substr(39, 5), "NAME ");
    EXPECT_EQ(headless_screen_row(2).substr(32, 10), " KOZ 2.61 ");
}

INSTANTIATE_TEST_SUITE_P(Adapters, MainScreen, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mono" : "Colour"; });

// The counts of the Scan Stats panel read as printf's "%-6d" writes them,
// over whatever a longer count left there.
TEST(PanelCounts, ReadAsSixCellsLeftAlignedOverALongerOne) {
    start_screen();
    // The order matches the panel's rows, so the index picks both the function and the row it
    // writes.
    void (*const shows[])(int32_t) = {show_dir_count, show_file_count, show_dup_count};
    const int32_t counts[] = {0, 7, 99999, 123456, 1234567, 2147483647, -42};
    for (int row = 0; row < 3; ++row) {
        for (int32_t count : counts) {
            // The marks stand in for an earlier, longer count. Both the function and the printf
            // reference start from them, so a difference in how many cells are overwritten shows
            // in the comparison.
            win_puts_at(scan_stats_window, row, 13, SLOT_PANEL_VALUE, "##########");
            shows[row](count);
            const std::string shown = headless_screen_row(3 + row);
            win_puts_at(scan_stats_window, row, 13, SLOT_PANEL_VALUE, "##########");
            win_printf_at(scan_stats_window, row, 13, SLOT_PANEL_VALUE, "%-6d", count);
            EXPECT_EQ(shown, headless_screen_row(3 + row)) << "row " << row << ", " << count;
        }
    }
}

TEST(StatusLine, MessagesAreCentredAndTooLongOnesLeaveItBlank) {
    start_screen();
    struct Case {
        size_t length;
        int start;  // -1: nothing shown
    };
    // Starts are (80 - length) / 2 rounded down: 56 gives 12, 57 gives 11 and 1 gives 39. A length
    // of 80 just fits, and 81 is the first that does not.
    const Case cases[] = {{56, 12}, {57, 11}, {1, 39}, {80, 0}, {81, -1}};
    for (const Case& c : cases) {
        std::string text(c.length, 'm');
        show_status(text.c_str());
        std::string row = headless_screen_row(8);
        if (c.start < 0) {
            EXPECT_EQ(row, std::string(80, ' ')) << c.length;
        } else {
            EXPECT_EQ(row.find('m'), static_cast<size_t>(c.start)) << c.length;
            EXPECT_EQ(row.substr(c.start, c.length), text) << c.length;
        }
        // Column 0 keeps the status attribute whether or not the message reaches it.
        EXPECT_EQ(headless_screen_attr(8, 0), 0x0F);
    }
    // A message goes up before each clearing call, so a blank row proves that the call removed it.
    show_status("Shown");
    show_status(nullptr);
    EXPECT_EQ(headless_screen_row(8), std::string(80, ' '));
    show_status("Shown");
    show_status("");
    EXPECT_EQ(headless_screen_row(8), std::string(80, ' '));
}

}  // namespace
