#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/mask_test_support.h"
#include "dialogs/scan_mask.h"
#include "platform/video.h"
#include "support/screen_fixture.h"
#include "ui/key_names.h"

namespace {

// The characters typed, as the BIOS delivers them.
constexpr uint16_t A = typed_key_word('a'), B = typed_key_word('b'), C = typed_key_word('c'), T = typed_key_word('t'),
                   X = typed_key_word('x'), STAR = typed_key_word('*'), DOT = typed_key_word('.'),
                   COLON = typed_key_word(':'), SPACE = typed_key_word(' ');

const Mask OLD_MASK = {"READ*.TXT", "READ????", "TXT", 0};

std::string screen_cells() {
    std::string cells;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            cells += static_cast<char>(headless_screen_char(row, col));
            cells += static_cast<char>(headless_screen_attr(row, col));
        }
    }
    return cells;
}

// What lay beneath the help box when it was last shown, as characters: one
// row of the help box's rectangle (61 x 12 cells at column 9, row 6).
std::string beneath_help(int screen_row, int screen_col, size_t count) {
    const PopupWindow& help = popup_table[mask_help_popup];
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const int col = screen_col - help.x + static_cast<int>(i);
        text += static_cast<char>(cell_char(help.saved_cells[(screen_row - help.y) * help.width + col]));
    }
    return text;
}

class MaskDialogTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_start(); }

    static void fresh_start() {
        for (int handle = POPUP_LIMIT - 1; handle >= 0; --handle) {
            if (popup_table[handle].shown) popup_hide(handle);
        }
        start_screen();
        set_mask(OLD_MASK);
    }

    // Runs the dialog on these keys; it must leave the screen, the popups and
    // the cursor as they were, and read every key.
    static int run_dialog(const std::vector<uint16_t>& keys) {
        for (uint16_t word : keys) headless_push_key(word);
        const std::string before = screen_cells();
        const int result = mask_dialog();
        EXPECT_EQ(screen_cells(), before);
        for (int handle = 0; handle < popup_count; ++handle) EXPECT_FALSE(popup_table[handle].shown) << handle;
        EXPECT_FALSE(headless_cursor_visible());
        EXPECT_EQ(headless_keys_left(), 0);
        return result;
    }

    static size_t error_tones() {
        size_t count = 0;
        for (const ToneRecord& record : headless_tones()) {
            EXPECT_EQ(record.frequency, 2000u);
            ++count;
        }
        return count;
    }
};

TEST_F(MaskDialogTest, EnterAcceptsEscLeavesAndARefusedMaskIsAskedForAgain) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int result;
        Mask after;
        size_t tones;
    };
    // clang-format off
    const Case cases[] = {
        {"Enter on the field as shown", {KEYWORD_ENTER}, 1, OLD_MASK, 0},
        {"Esc at once", {KEYWORD_ESC}, 0, OLD_MASK, 0},
        {"Esc after typing", {A, STAR, KEYWORD_ESC}, 0, OLD_MASK, 0},
        {"no key left: Esc", {}, 0, OLD_MASK, 0},
        {"a new mask", {A, STAR, DOT, T, X, T, KEYWORD_ENTER}, 1, {"A*.TXT", "A???????", "TXT", 0}, 0},
        {"all files", {STAR, DOT, STAR, KEYWORD_ENTER}, 1, {"*.*", "????????", "???", 1}, 0},
        {"refused, then the old text accepted", {C, COLON, KEYWORD_ENTER, KEYWORD_ENTER}, 1, OLD_MASK, 1},
        {"refused, then a new mask",
         {A, DOT, B, DOT, C, KEYWORD_ENTER, B, STAR, KEYWORD_ENTER}, 1, {"B*", "B???????", "???", 0}, 1},
        {"refused, then Esc", {C, COLON, KEYWORD_ENTER, KEYWORD_ESC}, 0, OLD_MASK, 1},
        {"an emptied field is refused", {A, KEYWORD_BACKSPACE, KEYWORD_ENTER, KEYWORD_ENTER}, 1, OLD_MASK, 1},
        {"the editor's refusals sound the tone too", {KEYWORD_BACKSPACE, SPACE, KEYWORD_ENTER}, 1, OLD_MASK, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_start();
        EXPECT_EQ(run_dialog(c.keys), c.result);
        expect_mask(c.after);
        EXPECT_EQ(error_tones(), c.tones);
    }
}

TEST_F(MaskDialogTest, RefusedMaskRestartsTheEntryWithTheOldTextShown) {
    // The help box, opened on the restarted entry, saved the field beneath it.
    EXPECT_EQ(run_dialog({C, COLON, KEYWORD_ENTER, KEYWORD_F1, X, KEYWORD_ESC}), 0);
    EXPECT_EQ(beneath_help(10, 34, 12), "READ*.TXT   ");
    expect_mask(OLD_MASK);
    EXPECT_EQ(error_tones(), 1u);
}

TEST_F(MaskDialogTest, F1ShowsTheHelpBoxOverTheEntryUntilTheNextKey) {
    struct Case {
        const char* what;
        uint16_t closing_key;
    };
    // The key that closes the help box is not typed, whatever it is.
    const Case cases[] = {{"a letter", A},
                          {"Esc", KEYWORD_ESC},
                          {"Enter", KEYWORD_ENTER},
                          {"F1", KEYWORD_F1},
                          {"Backspace", KEYWORD_BACKSPACE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_start();
        EXPECT_EQ(run_dialog({B, KEYWORD_F1, c.closing_key, STAR, KEYWORD_ENTER}), 1);
        expect_mask({"B*", "B???????", "???", 0});
        EXPECT_EQ(error_tones(), 0u);
        // Beneath the help box lay the entry popup with its title and the field as typed.
        EXPECT_EQ(beneath_help(8, 28, 24), "[ Enter file name mask ]");
        EXPECT_EQ(beneath_help(10, 33, 14), "[B           ]");
    }
}

}  // namespace
