#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "platform/video.h"
#include "support/popup_table.h"
#include "ui/keyboard.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"
#include "ui/tone_writes.h"

namespace {

constexpr int MESSAGE_SCREEN_ROW = 12;  // row 3 of the popup at row 9
constexpr int MESSAGE_SCREEN_COL = 9;

std::string screen_text() {
    std::string text;
    for (int row = 0; row < SCREEN_ROWS; ++row) text += headless_screen_row(row);
    return text;
}

std::string screen_attrs() {
    std::string attrs;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) attrs += static_cast<char>(headless_screen_attr(row, col));
    }
    return attrs;
}

// A text whose every character differs from its neighbours.
std::string text_of_length(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { start_fresh(); }
    void TearDown() override { reset_popup_table(); }

    // A patterned screen, empty key queue and all the program's popups.
    static void start_fresh() {
        ASSERT_EQ(headless_start(HeadlessConfig{}), "");
        writable::adapter_type = 4;
        clear_key_queue();
        reset_popup_table();
        ASSERT_EQ(register_viewer_popups(), 0);
        ASSERT_EQ(register_popups(), 0);
        uint8_t* screen = video_memory(COLOR_TEXT_SEGMENT);
        for (int i = 0; i < SCREEN_BYTES; i += 2) {
            screen[i] = static_cast<uint8_t>('A' + i / 2 % 26);
            screen[i + 1] = static_cast<uint8_t>(0x20 + i / 2 % 0x50);
        }
    }

    // The message box puts back what lay beneath it before it returns.  A
    // stand-in popup of one cell takes the message popup's place, so the
    // text written beyond that cell stays on screen to be read.
    void use_one_cell_stand_in() {
        static const Cell stand_in_image[1] = {make_cell(' ', 0x4F)};
        message_popup = popup_register(MESSAGE_SCREEN_COL, 9, 1, 1, 0, 0x08, stand_in_image);
        ASSERT_GE(message_popup, 0);
    }
};

TEST_F(MessageBoxTest, TextIsCentredOnTheMiddleRowInLightRed) {
    struct Case {
        size_t length;
        int popup_col;  // where the text starts
        size_t shown;   // characters written
    };
    // clang-format off
    const Case cases[] = {
        {48, 7, 48},  // (62 - 48) / 2
        {49, 6, 49},  // an odd difference rounds down
        {60, 1, 60},  // a full row between the sides
        {1, 30, 1},
        {61, 1, 60},  // longer texts are cut to the 60 cells between the sides
        {75, 1, 60},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        start_fresh();
        use_one_cell_stand_in();
        const std::string before = headless_screen_row(MESSAGE_SCREEN_ROW);
        const std::string text = text_of_length(c.length);
        headless_push_key(KEYWORD_ENTER);
        message_box(text.c_str());

        std::string expected = before;
        expected.replace(static_cast<size_t>(MESSAGE_SCREEN_COL + c.popup_col), c.shown, text.substr(0, c.shown));
        EXPECT_EQ(headless_screen_row(MESSAGE_SCREEN_ROW), expected);
        const int first = MESSAGE_SCREEN_COL + c.popup_col;
        const int last = first + static_cast<int>(c.shown) - 1;
        EXPECT_EQ(headless_screen_attr(MESSAGE_SCREEN_ROW, first), 0x0C);
        EXPECT_EQ(headless_screen_attr(MESSAGE_SCREEN_ROW, last), 0x0C);
        EXPECT_NE(headless_screen_attr(MESSAGE_SCREEN_ROW, last + 1), 0x0C);
    }
}

TEST_F(MessageBoxTest, SoundsTheErrorToneAndLeavesTheScreenAsItWas) {
    const std::string text = screen_text();
    const std::string attrs = screen_attrs();
    headless_push_key(KEYWORD_ESC);
    message_box("No duplicate files in list.  Function cancelled.");
    EXPECT_EQ(screen_text(), text);
    EXPECT_EQ(screen_attrs(), attrs);
    const std::vector<ToneRecord> tones = headless_tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].frequency, 2000u);
}

// The scripted keys of an unattended run are meant for what follows the
// box: while any remain it takes none of them, nor a typed key.
TEST_F(MessageBoxTest, WaitsForOneTypedKeyButPassesOverWhileScriptedKeysRemain) {
    struct Case {
        const char* what;
        int queued, typed;
        int typed_left;
        bool passed_over;
    };
    const Case cases[] = {
        {"typed keys only", 0, 2, 1, false},
        {"a queued key before a typed one", 1, 1, 1, true},
        {"queued keys only", 2, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_fresh();
        forget_passed_messages();
        for (int i = 0; i < c.queued; ++i) push_key('q');
        for (int i = 0; i < c.typed; ++i) headless_push_key(typed_key_word('a'));
        message_box("Can't log to drive.");
        EXPECT_EQ(key_queue_count - key_queue_next, c.queued);
        EXPECT_EQ(headless_keys_left(), c.typed_left);
        EXPECT_EQ(passed_message_count(), c.passed_over ? 1 : 0);
        EXPECT_EQ(headless_screen_row(MESSAGE_SCREEN_ROW).find("Can't log to drive.") != std::string::npos,
                  c.passed_over)
            << "a box passed over stays up";
    }
    EXPECT_STREQ(passed_message(0), "Can't log to drive.");
}

// A box left up goes when the next popup comes, or a key is read from the
// keyboard; what was drawn over it meanwhile stays.
TEST_F(MessageBoxTest, ABoxPassedOverGoesLaterKeepingWhatWasDrawnOverIt) {
    const std::string text = screen_text();
    for (bool by_popup : {true, false}) {
        SCOPED_TRACE(by_popup ? "the next popup" : "a key from the keyboard");
        start_fresh();
        push_key('q');
        message_box("Can't log to drive.");
        uint8_t* screen = video_memory(COLOR_TEXT_SEGMENT);
        const int drawn_over = MESSAGE_SCREEN_ROW * SCREEN_ROW_BYTES + 20 * 2;
        screen[drawn_over] = '#';
        if (by_popup) {
            popup_show(message_popup);
            popup_hide(message_popup);
        } else {
            clear_key_queue();
            headless_push_key(typed_key_word('a'));
            read_key();
        }
        std::string expected = text;
        expected[MESSAGE_SCREEN_ROW * SCREEN_COLS + 20] = '#';
        EXPECT_EQ(screen_text(), expected);
    }
}

}  // namespace
