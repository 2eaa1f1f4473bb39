/*
 * Drives the F2 dialog with scripted keys on a headless screen, and checks the rows drawn, the
 * drives selected, the beeps and the result. Each test first fills DriveTable through available(),
 * then calls run(), which queues all keys before the dialog starts. Since only Enter and Esc end
 * the dialog's loop, every script closes with one of them.
 */
#include "dialogs/drive_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/drive_state.h"
#include "core/drive_state_writes.h"
#include "support/screen_fixture.h"
#include "ui/key_names.h"
#include "ui/popup_images.h"

namespace {

// drive_popup stands at column 25, row 5: its list rows are screen rows 10
// to 13 from column 26.
std::string list_row(int row) { return headless_screen_row(10 + row).substr(26, 27); }
// The attribute of the row's first cell stands for the whole row.
uint8_t list_attr(int row) { return headless_screen_attr(10 + row, 26); }

// The parameter is true for a mono adapter, false for colour, so each test runs once for either.
class DriveDialog : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        HeadlessConfig config;
        config.mono = GetParam();
        start_screen(config);
        // Start-up values for the drive table, so that a test sees only the drives it adds itself.
        reset_drive_state();
    }
    void available(char letter, int64_t bytes, bool selected = false) {
        // Replaces the whole entry, so a drive is unselected unless the caller asks otherwise. 'C'
        // gives index 2.
        writable::DriveTable[letter - 'A'] = {static_cast<uint16_t>(DRIVE_AVAILABLE | (selected ? DRIVE_SELECTED : 0)),
                                              bytes};
    }
    int run(std::initializer_list<uint16_t> keys) {
        headless_push_keys(keys);
        return drive_dialog();
    }
    bool selected(char letter) { return (DriveTable[letter - 'A'].flags & DRIVE_SELECTED) != 0; }
    // A running total, which is why the tests compare it with the count taken before.
    int beeps() { return static_cast<int>(headless_tones().size()); }
    // The size must come padded to six characters; the M is fixed, so this serves only sizes shown
    // in millions.
    static std::string row_of(const char* use, char letter, const char* size) {
        return std::string("  ") + use + "       " + letter + ":   " + size + "M   ";
    }
};

TEST_P(DriveDialog, RowsShowSelectionLetterAndSizeInTheirAttributes) {
    available('C', 33460000, true);
    available('E', 1000000);
    available('Z', 9999940000);
    // Opening and leaving the dialog fills the list of drives that drive_dialog_draw reads; the
    // popup is then shown again to be drawn on directly.
    run({KEYWORD_ESC});
    popup_show(drive_popup);
    drive_dialog_draw(0, 1, 1, 5);
    EXPECT_EQ(list_row(0), row_of("Yes", 'C', "  33.5"));
    EXPECT_EQ(list_row(1), row_of("No ", 'E', "   1.0"));
    EXPECT_EQ(list_row(2), row_of("No ", 'Z', "9999.9"));
    EXPECT_EQ(list_row(3), std::string(27, ' '));
    const bool mono = GetParam();
    EXPECT_EQ(list_attr(1), mono ? 0xF0 : 0x5F) << "the bar";
    EXPECT_EQ(list_attr(3), mono ? 0x0F : 0x1F) << "a blank row keeps the row attribute";
    popup_hide(drive_popup);
}

// Sizes that six characters of millions no longer hold take the next
// decimal unit; the row keeps its 27 cells and the popup its frame.
TEST_P(DriveDialog, ALargeDriveKeepsTheRowsWidthInThousandsOfMillionsOrMore) {
    // The first two cases stand on either side of the rounding: 9999.949999 prints as 9999.9,
    // while 9999.95 would print as 10000.0 and moves on to G. INT64_MAX is divided three times,
    // from M to P.
    struct Case {
        int64_t bytes;
        const char* shown;  // the row's text from "Yes" on
    };
    // clang-format off
    const Case cases[] = {
        {9999949999, "Yes       C:   9999.9M   "},
        {9999950000, "Yes       C:     10.0G   "},
        {250000000000, "Yes       C:    250.0G   "},
        {9999949999999, "Yes       C:   9999.9G   "},
        {16000000000000, "Yes       C:     16.0T   "},
        {INT64_MAX, "Yes       C:   9223.4P   "},
    };
    // clang-format on
    available('C', 0, true);
    run({KEYWORD_ESC});
    for (const Case& c : cases) {
        // The list holds drive numbers, not sizes, so a new size shows at the next draw without
        // running the dialog again.
        writable::DriveTable[2].total_bytes = c.bytes;
        popup_show(drive_popup);
        drive_dialog_draw(0, 0, 1, 5);
        EXPECT_EQ(list_row(0), std::string("  ") + c.shown) << c.bytes;
        // The row fills columns 26 to 52, so a text one cell too long would overwrite column 53.
        EXPECT_EQ(headless_screen_char(10, 53), 0xB3) << c.bytes << ": the frame";
        popup_hide(drive_popup);
    }
}

// The first Down puts the bar on D and the second on F, the third listed drive, although E lies
// between them in the alphabet.
TEST_P(DriveDialog, SpaceTogglesTheDriveUnderTheBar) {
    available('C', 1, true);
    available('D', 1);
    available('F', 1);
    EXPECT_EQ(
        run({KEYWORD_DOWN, typed_key_word(' '), KEYWORD_DOWN, typed_key_word(' '), typed_key_word(' '), KEYWORD_ESC}),
        1)
        << "Esc after a toggle still reports a change";
    EXPECT_TRUE(selected('C'));
    EXPECT_TRUE(selected('D'));
    EXPECT_FALSE(selected('F')) << "toggled twice";
    // Compares the whole flags word, so a toggle that touched another bit would fail here.
    EXPECT_EQ(DriveTable['D' - 'A'].flags, DRIVE_AVAILABLE | DRIVE_SELECTED);
}

TEST_P(DriveDialog, ResultsOfEnterAndEsc) {
    available('C', 1, true);
    EXPECT_EQ(run({KEYWORD_ENTER}), 1) << "Enter without a toggle";
    EXPECT_EQ(run({KEYWORD_ESC}), 0);
    EXPECT_TRUE(selected('C'));
}

// With two drives, three Downs take the bar to row 3, the fourth scrolls top to 1 and the rest
// change nothing. Space then asks for entry 1 + 3 = 4 of 2, hence a single beep.
TEST_P(DriveDialog, TheBarWalksOverBlankRowsAndTheListScrollsToItsLastDrive) {
    available('C', 1);
    available('D', 1);
    // Bar to row 3, then scrolling until D stands alone on the top row;
    // further Downs do nothing.  Space there hits a blank row.
    int before = beeps();
    run({KEYWORD_DOWN, KEYWORD_DOWN, KEYWORD_DOWN, KEYWORD_DOWN, KEYWORD_DOWN, KEYWORD_DOWN, typed_key_word(' '),
         KEYWORD_ESC});
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_FALSE(selected('C'));
    EXPECT_FALSE(selected('D'));
    // Up three times brings the bar to the top row, which now shows D.
    run({KEYWORD_DOWN, KEYWORD_DOWN, KEYWORD_DOWN, KEYWORD_DOWN, KEYWORD_UP, KEYWORD_UP, KEYWORD_UP,
         typed_key_word(' '), KEYWORD_ESC});
    // This run began at the top again, as top and bar are locals of drive_dialog. After four Downs
    // and three Ups they are 1 and 0, which is entry 1, D.
    EXPECT_TRUE(selected('D'));
    EXPECT_FALSE(selected('C'));
}

TEST_P(DriveDialog, OtherKeysBeepAndWithoutDrivesSpaceAlwaysBeeps) {
    int before = beeps();
    EXPECT_EQ(
        run({KEYWORD_F1, typed_key_word('a'), typed_key_word(' '), KEYWORD_DOWN, typed_key_word(' '), KEYWORD_ESC}), 0);
    // F1, the letter and the two Spaces beep; Down does not, because the bar moves even over an
    // empty list.
    EXPECT_EQ(beeps(), before + 4);
}

TEST_P(DriveDialog, TheScreenIsRestoredAndScriptedKeysDoNotReachIt) {
    available('C', 1);
    std::string before;
    for (int row = 0; row < 25; ++row) before += headless_screen_row(row);
    push_key(' ');  // queued keys are for the key loop, not this dialog
    run({KEYWORD_ESC});
    std::string after;
    for (int row = 0; row < 25; ++row) after += headless_screen_row(row);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(selected('C'));
    // The queued space is still waiting, so the dialog took its keys from elsewhere.
    EXPECT_EQ(key_queue_count, 1);
}

// The names make a failure show which adapter it came from.
INSTANTIATE_TEST_SUITE_P(Adapters, DriveDialog, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mono" : "Colour"; });

}  // namespace
