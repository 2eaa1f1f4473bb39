/*
 * Runs edit_line in popups on the headless screen and checks what it leaves behind: result,
 * buffer, cells, colours, cursor, beeps and unread keys. fresh_screen sets up each case with the
 * mask entry popup shown. Keys are pushed before the call, because edit_line returns only on
 * Enter, Esc or an error. The beep and help hooks are plain function pointers without state of
 * their own, so they record into globals, which fresh_screen clears. Screen positions here count
 * from 0, the console library's from 1.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/mask_state.h"
#include "platform/console.h"
#include "support/screen_fixture.h"
#include "ui/key_names.h"

namespace {

// The mask entry popup stands at column 26, row 8; its field is the 12 cells
// from popup column 8 on row 2.
constexpr int FIELD_SCREEN_ROW = 10;
constexpr int FIELD_SCREEN_COL = 34;
constexpr int16_t FIELD_WIDTH = 12;

// Keys for the editor: typed text, and key words spelled "{enter}" and the like.
void push_keys(std::string_view keys) {
    struct Named {
        std::string_view name;
        uint16_t word;
    };
    static const Named named[] = {
        {"{enter}", KEYWORD_ENTER}, {"{esc}", KEYWORD_ESC}, {"{bs}", KEYWORD_BACKSPACE}, {"{f1}", KEYWORD_F1}};
    // The names are tried at each position before a single character is taken: "a{bs}" pushes the
    // key a, then Backspace. A brace that starts no known name is typed as itself.
    while (!keys.empty()) {
        bool found = false;
        for (const Named& n : named) {
            if (keys.starts_with(n.name)) {
                headless_push_key(n.word);
                keys.remove_prefix(n.name.size());
                found = true;
            }
        }
        if (!found) {
            headless_push_key(typed_key_word(keys.front()));
            keys.remove_prefix(1);
        }
    }
}

std::vector<uint16_t> beeps;
void record_beep(uint16_t frequency) { beeps.push_back(frequency); }

int help_calls = 0;
// Marks the field's eighth cell, to show that the editor does not redraw
// the field after the hook.
void marking_help() {
    ++help_calls;
    // Popup column 8 is the field's first cell, so 8 + 7 is its eighth, index 7 in field_text.
    popup_put_cell(mask_entry_popup, 8 + 7, 2, 0x0F, '#');
}

std::string field_text(int row = FIELD_SCREEN_ROW, int col = FIELD_SCREEN_COL, int width = FIELD_WIDTH) {
    return headless_screen_row(row).substr(static_cast<size_t>(col), static_cast<size_t>(width));
}

void expect_field_attr(int row, int col, int width) {
    for (int i = 0; i < width; ++i) EXPECT_EQ(headless_screen_attr(row, col + i), 0x0F) << "field cell " << i;
}

class LineEditorTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen(); }
    void TearDown() override { hide_all_popups(); }

    static void hide_all_popups() {
        for (int handle = POPUP_LIMIT - 1; handle >= 0; --handle) {
            if (popup_table[handle].shown) popup_hide(handle);
        }
    }

    // The main screen with the mask entry popup shown, no keys, no beeps.
    static void fresh_screen() {
        // Cases call this again in mid-test with a popup still shown, so it is hidden before the
        // screen is started anew, and popup_show then begins from a hidden popup.
        hide_all_popups();
        start_screen();
        ASSERT_EQ(popup_show(mask_entry_popup), 0);
        beeps.clear();
        help_calls = 0;
    }

    static int16_t edit(char* buffer, LineEditHelp help = nullptr) {
        return edit_line(mask_entry_popup, buffer, FIELD_WIDTH, 8, 2, path_chars, help, read_key, record_beep);
    }
};

// Each case is one full edit. The text shown at the start does not count as typed: the position
// starts at 0, so Backspace on "*.*" beeps, and the first character blanks all 12 cells and
// restarts the buffer. With "ab{bs}{bs}{bs}" two Backspaces empty the buffer and the third beeps.
TEST_F(LineEditorTest, TypingStoresUpperCaseAndKeepsTheFieldAndCursorInStep) {
    struct Case {
        const char* what;
        const char* shown;  // the buffer at the call
        const char* keys;
        int16_t result;
        const char* buffer;  // afterwards
        const char* field;   // the field's 12 cells afterwards
        size_t beeps;
        // After 12 characters this is 12, one past the last cell, so the cursor stands on the
        // closing bracket at screen column 46.
        int cursor;  // field column of the cursor afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"a * . b", "", "a*.b{enter}", 1, "A*.B", "A*.B        ", 0, 4},
        {"Enter at once", "*.*", "{enter}", 1, "*.*", "*.*         ", 0, 0},
        {"the first key replaces the text shown", "README.TXT", "x{enter}", 1, "X", "X           ", 0, 1},
        {"twelve taken, the thirteenth refused", "", "abcdefghijklm{enter}", 1, "ABCDEFGHIJKL", "ABCDEFGHIJKL", 1,
         12},
        {"Backspace at the start", "*.*", "{bs}{enter}", 1, "*.*", "*.*         ", 1, 0},
        {"Backspace after two characters", "*.*", "ab{bs}{enter}", 1, "A", "A           ", 0, 1},
        {"Backspace back to the start, then past it", "*.*", "ab{bs}{bs}{bs}{enter}", 1, "", "            ", 1, 0},
        {"typing again after emptying the field", "*.*", "ab{bs}{bs}c{enter}", 1, "C", "C           ", 0, 1},
        {"room again after Backspace on a full field", "", "abcdefghijkl{bs}z{enter}", 1, "ABCDEFGHIJKZ",
         "ABCDEFGHIJKZ", 0, 12},
        {"path characters", "", "c:\\*.?{enter}", 1, "C:\\*.?", "C:\\*.?      ", 0, 6},
        {"Esc keeps what was typed", "*.*", "ab{esc}", 0, "AB", "AB          ", 0, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_screen();
        char buffer[FIELD_WIDTH + 1] = {};
        // copy adds no terminator; the buffer is zeroed and one longer than the field, so the text
        // still ends in a NUL.
        std::string_view(c.shown).copy(buffer, FIELD_WIDTH);
        push_keys(c.keys);
        EXPECT_EQ(edit(buffer), c.result);
        EXPECT_STREQ(buffer, c.buffer);
        EXPECT_EQ(field_text(), c.field);
        expect_field_attr(FIELD_SCREEN_ROW, FIELD_SCREEN_COL, FIELD_WIDTH);
        // The frame's brackets at columns 33 and 46 must survive both the padded first draw and a
        // full field.
        EXPECT_EQ(headless_screen_row(FIELD_SCREEN_ROW).substr(FIELD_SCREEN_COL - 1, 1), "[");
        EXPECT_EQ(headless_screen_row(FIELD_SCREEN_ROW).substr(FIELD_SCREEN_COL + FIELD_WIDTH, 1), "]");
        EXPECT_EQ(beeps.size(), c.beeps);
        for (uint16_t frequency : beeps) EXPECT_EQ(frequency, 2000);
        EXPECT_EQ(headless_cursor_row(), FIELD_SCREEN_ROW);
        EXPECT_EQ(headless_cursor_col(), FIELD_SCREEN_COL + c.cursor);
        EXPECT_EQ(headless_keys_left(), 0);
    }
}

// The keys are refused for different reasons. Up, F2 and the like have no ASCII code, so their
// read_key code is above 0xFF; F1 is refused because the hook is null; comma, space and plus are
// characters outside path_chars. Code 0 needs its own check in the editor, since strchr would find
// the terminator of the allowed string.
TEST_F(LineEditorTest, RefusedKeysBeepAndChangeNothing) {
    const struct {
        const char* what;
        uint16_t word;
        // clang-format off
    } refused[] = {
        {"Up", KEYWORD_UP},       {"Down", KEYWORD_DOWN},          {"Left", KEYWORD_LEFT},
        {"Right", KEYWORD_RIGHT}, {"Home", KEYWORD_HOME},          {"F2", KEYWORD_F2},
        {"F3", KEYWORD_F3},       {"F4", KEYWORD_F4},              {"F5", KEYWORD_F5},
        {"F6", KEYWORD_F6},       {"F7", KEYWORD_F7},              {"F8", KEYWORD_F8},
        {"F9", KEYWORD_F9},       {"F10", KEYWORD_F10},            {"F1 without a hook", KEYWORD_F1},
        {"comma", typed_key_word(',')}, {"space", typed_key_word(' ')}, {"plus", typed_key_word('+')},
        {"code 0", 0x0000},
    };
    // clang-format on
    for (const auto& key : refused) {
        SCOPED_TRACE(key.what);
        // As the first key the text shown stays; between typed keys it is not stored.
        fresh_screen();
        char shown[FIELD_WIDTH + 1] = "*.*";
        headless_push_keys({key.word, KEYWORD_ENTER});
        EXPECT_EQ(edit(shown), 1);
        EXPECT_STREQ(shown, "*.*");
        EXPECT_EQ(field_text(), "*.*         ");
        EXPECT_EQ(headless_cursor_col(), FIELD_SCREEN_COL);

        char typed[FIELD_WIDTH + 1] = "*.*";
        headless_push_keys({typed_key_word('a'), key.word, typed_key_word('b'), KEYWORD_ENTER});
        EXPECT_EQ(edit(typed), 1);
        EXPECT_STREQ(typed, "AB");
        EXPECT_EQ(field_text(), "AB          ");
        // One beep from each of the two edits: fresh_screen ran only before the first.
        EXPECT_EQ(beeps, (std::vector<uint16_t>{2000, 2000}));
    }
}

TEST_F(LineEditorTest, F1CallsTheHelpHookAndEditingGoesOnWithoutRedrawing) {
    char buffer[FIELD_WIDTH + 1] = "*.*";
    // F1 comes at position 1. Only a character typed at position 0 blanks the field, so 'b' goes
    // into the second cell and the mark in the eighth stays.
    push_keys("a{f1}b{enter}");
    EXPECT_EQ(edit(buffer, marking_help), 1);
    EXPECT_EQ(help_calls, 1);
    EXPECT_TRUE(beeps.empty());
    EXPECT_STREQ(buffer, "AB");
    EXPECT_EQ(field_text(), "AB     #    ");
    EXPECT_EQ(headless_cursor_col(), FIELD_SCREEN_COL + 2);
}

// The checks run in the order handle, shown, width, key source. Cases with two errors pin that
// order: a hidden popup with width 0 gives -1, not -3, and a shown one with width 0 and no key
// source gives -3, not -4.
TEST_F(LineEditorTest, ErrorResultsComeBeforeAnythingIsDrawnOrRead) {
    // Stand-ins for the mask entry popup, shown or hidden again.
    constexpr int SHOWN = -100;
    constexpr int HIDDEN = -101;
    struct Case {
        const char* what;
        int popup;
        int16_t width;
        bool key_source;
        int16_t result;
    };
    const int free_entry = popup_count;
    const Case cases[] = {
        {"handle below 0", -1, FIELD_WIDTH, true, -2},
        {"handle above 14", POPUP_LIMIT, FIELD_WIDTH, true, -2},
        {"free entry", free_entry, FIELD_WIDTH, true, -2},
        {"bad handle before width 0", free_entry, 0, false, -2},
        {"popup not shown", HIDDEN, FIELD_WIDTH, true, -1},
        {"not shown before width 0", HIDDEN, 0, false, -1},
        {"width 0", SHOWN, 0, true, -3},
        {"width 0 before the key source", SHOWN, 0, false, -3},
        {"no key source", SHOWN, FIELD_WIDTH, false, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_screen();
        int popup = c.popup;
        if (popup == HIDDEN) popup_hide(mask_entry_popup);
        if (popup == SHOWN || popup == HIDDEN) popup = mask_entry_popup;
        // Drawing the field would set attribute 0x0F and move the cursor, so finding 0x1E and
        // console position 5,5 again, which reads back as 4 and 4, shows that nothing was drawn.
        con_textattr(0x1E);
        con_gotoxy(5, 5);
        const std::string row = headless_screen_row(FIELD_SCREEN_ROW);
        headless_push_keys({typed_key_word('a'), KEYWORD_ENTER});
        char buffer[FIELD_WIDTH + 1] = "*.*";
        EXPECT_EQ(edit_line(popup, buffer, c.width, 8, 2, path_chars, marking_help, c.key_source ? read_key : nullptr,
                            record_beep),
                  c.result);
        EXPECT_EQ(headless_screen_row(FIELD_SCREEN_ROW), row);
        EXPECT_EQ(con_gettextattr(), 0x1E);
        EXPECT_EQ(headless_cursor_row(), 4);
        EXPECT_EQ(headless_cursor_col(), 4);
        EXPECT_STREQ(buffer, "*.*");
        // Both keys still wait, so the key source was not called.
        EXPECT_EQ(headless_keys_left(), 2);
        EXPECT_TRUE(beeps.empty());
        EXPECT_EQ(help_calls, 0);
    }
}

// The expected screen place is the popup's corner plus col and row: the mask popup at 26, 8 puts
// column 3, row 5 at 29, 13. Each field is edited twice, first with Enter alone and then with a
// typed character, to cover both ways it is drawn.
TEST_F(LineEditorTest, FieldStandsAtItsPlaceInThePopupInWhiteOnBlack) {
    struct Case {
        const char* what;
        // A pointer, so that the handle is read after fresh_screen has run for the case.
        const int16_t* popup;
        int16_t col, row, width;
        int screen_col, screen_row;
    };
    // The second field lies over the "<Esc> - Abort function" line, whose
    // colours the field must not take.
    const Case cases[] = {
        {"the mask field", &mask_entry_popup, 8, 2, 12, 34, 10},
        {"over a text line", &mask_entry_popup, 3, 5, 20, 29, 13},
        {"the output path field", &output_path_popup, 3, 2, 56, 12, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_screen();
        if (*c.popup != mask_entry_popup) {
            popup_hide(mask_entry_popup);
            ASSERT_EQ(popup_show(*c.popup), 0);
        }
        // A colour other than the field's, so that a field drawn without setting its own would
        // show 0x1E.
        con_textattr(0x1E);
        const std::string row_before = headless_screen_row(c.screen_row);
        const uint8_t attr_left = headless_screen_attr(c.screen_row, c.screen_col - 1);
        const uint8_t attr_right = headless_screen_attr(c.screen_row, c.screen_col + c.width);
        char buffer[57] = "KOZLIST.LOG";
        headless_push_key(KEYWORD_ENTER);
        EXPECT_EQ(edit_line(*c.popup, buffer, c.width, c.col, c.row, path_chars, nullptr, read_key, record_beep), 1);
        EXPECT_EQ(field_text(c.screen_row, c.screen_col, c.width), "KOZLIST.LOG" + std::string(c.width - 11u, ' '));
        expect_field_attr(c.screen_row, c.screen_col, c.width);
        EXPECT_EQ(headless_cursor_row(), c.screen_row);
        EXPECT_EQ(headless_cursor_col(), c.screen_col);

        // The buffer still holds KOZLIST.LOG, so this also checks that one typed character clears
        // the longer text shown.
        push_keys("x{enter}");
        EXPECT_EQ(edit_line(*c.popup, buffer, c.width, c.col, c.row, path_chars, nullptr, read_key, record_beep), 1);
        EXPECT_EQ(field_text(c.screen_row, c.screen_col, c.width), "X" + std::string(c.width - 1u, ' '));
        expect_field_attr(c.screen_row, c.screen_col, c.width);
        EXPECT_EQ(headless_cursor_col(), c.screen_col + 1);
        // Nothing beside the field changed.
        const std::string row_after = headless_screen_row(c.screen_row);
        const size_t left = static_cast<size_t>(c.screen_col), right = left + static_cast<size_t>(c.width);
        EXPECT_EQ(row_after.substr(0, left), row_before.substr(0, left));
        EXPECT_EQ(row_after.substr(right), row_before.substr(right));
        EXPECT_EQ(headless_screen_attr(c.screen_row, c.screen_col - 1), attr_left);
        EXPECT_EQ(headless_screen_attr(c.screen_row, c.screen_col + c.width), attr_right);
        if (*c.popup != mask_entry_popup) popup_hide(*c.popup);
    }
}

}  // namespace
