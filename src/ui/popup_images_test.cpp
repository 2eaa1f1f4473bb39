/*
 * Checks the dialog box images cell by cell, reading them straight from popup_table and, in the
 * last test, from the headless screen as well. Before each test the fixture empties the popup
 * table and registers the viewer's popups and then the general ones, so handles run from 0 to 7 in
 * a known order. Small helpers turn a handle, column and row into a character, an attribute or a
 * string, and most tests run them over a table of cases. The keep popup is left to its own test,
 * which registers it as the ninth.
 */
#include "ui/popup_images.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "support/popup_table.h"
#include "ui/popups.h"
#include "ui/tone.h"
#include "ui/tone_writes.h"

namespace {

// Coordinates count from the popup's own top left, frame included, and not from the screen's. The
// handle indexes the table directly, so it must belong to a registered popup.
Cell image_cell(int16_t handle, int col, int row) {
    const PopupWindow& popup = popup_table[handle];
    EXPECT_TRUE(col >= 0 && col < popup.width && row >= 0 && row < popup.height) << col << "," << row;
    return popup.image[row * popup.width + col];
}

uint8_t char_at(int16_t handle, int col, int row) { return cell_char(image_cell(handle, col, row)); }
uint8_t attr_at(int16_t handle, int col, int row) { return cell_attr(image_cell(handle, col, row)); }

// Reads exactly count cells of one row and does not stop at a character 0. Codes above 0x7F come
// back as plain char, so they compare equal to string literals such as "\xC3".
std::string text_at(int16_t handle, int col, int row, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += static_cast<char>(char_at(handle, col + static_cast<int>(i), row));
    return text;
}

// Every cell of a run of count cells has this attribute.
void expect_attr_run(int16_t handle, int col, int row, int count, uint8_t attr) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong cell with its
    // place.
    for (int i = 0; i < count; ++i) EXPECT_EQ(attr_at(handle, col + i, row), attr) << "cell " << col + i << "," << row;
}

class PopupImagesTest : public ::testing::Test {
protected:
    // The table and the handles are globals that outlive a single test, so they are set up afresh
    // here. A failed ASSERT in SetUp keeps the test body from running, which spares it from
    // indexing the table with a bad handle.
    void SetUp() override {
        ASSERT_EQ(headless_start(HeadlessConfig{}), "");
        writable::adapter_type = 4;
        // Must precede the registrations: the tests count on the first popup getting handle 0.
        reset_popup_table();
        ASSERT_EQ(register_viewer_popups(), 0);
        ASSERT_EQ(register_popups(), 0);
    }
    // Leaves no popups behind for other tests in the same program.
    void TearDown() override { reset_popup_table(); }
};

TEST_F(PopupImagesTest, EightPopupsRegisterInOrderAtTheirPlaces) {
    struct Case {
        const char* name;
        const int16_t* handle;
        int x, y, width, height;
        bool shadow;
    };
    // Listed in the order of registration, because the loop expects handles 0, 1, 2 and so on down
    // the table.
    const Case cases[] = {
        {"progress", &progress_popup, 24, 11, 32, 3, true},
        {"viewer help", &viewer_help_popup, 18, 3, 43, 18, true},
        {"viewer screen", &viewer_screen_popup, 0, 0, 80, 25, false},
        {"mask entry", &mask_entry_popup, 26, 8, 28, 8, true},
        {"mask help", &mask_help_popup, 9, 6, 61, 12, true},
        {"drive", &drive_popup, 25, 5, 29, 14, true},
        {"output path", &output_path_popup, 9, 8, 62, 8, true},
        {"message", &message_popup, 9, 9, 62, 7, true},
    };
    // Three from the viewer's group and five from the other; the keep popup is not registered by
    // the fixture.
    EXPECT_EQ(popup_count, 8);
    int16_t expected_handle = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fatal on a mismatch, since the handle is used as an index on the next line.
        ASSERT_EQ(*c.handle, expected_handle++);
        const PopupWindow& popup = popup_table[*c.handle];
        EXPECT_EQ(popup.x, c.x);
        EXPECT_EQ(popup.y, c.y);
        EXPECT_EQ(popup.width, c.width);
        EXPECT_EQ(popup.height, c.height);
        EXPECT_EQ(popup.has_shadow, c.shadow ? 1u : 0u);
        // Only a popup with a shadow has its shadow colour compared, which leaves out the viewer
        // screen.
        if (c.shadow) {
            EXPECT_EQ(popup.shadow_attr, 0x08);
        }
    }
}

// Whichever creation finds the table full fails its group; the popups
// created before it stay.
TEST_F(PopupImagesTest, ReportsFailureWhenThePopupTableRunsOut) {
    // The table holds 15 entries. With 10 taken, the viewer's three make 13, the mask entry and
    // mask help popups fill it, and the drive popup is refused. With 13 taken, progress and viewer
    // help still fit and the viewer screen does not.
    struct Case {
        int taken;
        int16_t viewer_result, other_result;
        int16_t count_after;
    };
    // clang-format off
    const Case cases[] = {
        {7, 0, 0, 15},    // all eight fit exactly
        {8, 0, -1, 15},   // the message popup is the one too many
        {10, 0, -1, 15},  // the drive popup fails
        {13, -1, -1, 15}, // the viewer screen fails
    };
    // clang-format on
    static const Cell filler_image[1] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.taken) + " entries taken");
        reset_popup_table();
        // The fillers are one cell each, as only the number of entries matters. Checking for i
        // also confirms that the reset made handles start from 0 again.
        for (int i = 0; i < c.taken; ++i) ASSERT_EQ(popup_register(0, 0, 1, 1, 0, 0, filler_image), i);
        EXPECT_EQ(register_viewer_popups(), c.viewer_result);
        // After a failed viewer group the second group is not tried, so other_result in the last
        // case is not compared.
        if (c.viewer_result == 0) {
            EXPECT_EQ(register_popups(), c.other_result);
        }
        EXPECT_EQ(popup_count, c.count_after);
    }
}

TEST_F(PopupImagesTest, FramesHaveTheirCornersEdgesAndColours) {
    struct Case {
        const char* name;
        const int16_t* handle;
        uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical, attr;
    };
    // The viewer screen is missing here because its image has no frame.
    const Case cases[] = {
        {"progress", &progress_popup, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0x4F},
        {"viewer help", &viewer_help_popup, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0x70},
        {"mask entry", &mask_entry_popup, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0x1F},
        {"mask help", &mask_help_popup, 0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3, 0x70},
        {"drive", &drive_popup, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0x1E},
        {"output path", &output_path_popup, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0x1F},
        {"message", &message_popup, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0x4F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t h = *c.handle;
        // Taken from the registered size, so the corners are looked for where the popup really
        // ends.
        const int right = popup_table[h].width - 1;
        const int bottom = popup_table[h].height - 1;
        EXPECT_EQ(char_at(h, 0, 0), c.top_left);
        EXPECT_EQ(char_at(h, right, 0), c.top_right);
        EXPECT_EQ(char_at(h, 0, bottom), c.bottom_left);
        EXPECT_EQ(char_at(h, right, bottom), c.bottom_right);
        // The samples lie next to the corners, clear of the titles. The top edge is read at its
        // left end and the bottom edge at its right end because the message popup's prompt begins
        // at column 1 of the bottom edge.
        EXPECT_EQ(char_at(h, 1, 0), c.horizontal);
        EXPECT_EQ(char_at(h, right - 1, bottom), c.horizontal);
        EXPECT_EQ(char_at(h, 0, 1), c.vertical);
        EXPECT_EQ(char_at(h, right, bottom - 1), c.vertical);
        for (int row : {0, bottom}) {
            for (int col : {0, 1, right - 1, right}) EXPECT_EQ(attr_at(h, col, row), c.attr) << col << "," << row;
        }
    }
}

// Each title sits in its frame edge with the frame going on at both ends.
TEST_F(PopupImagesTest, TitlesSitInTheFrameAtTheirColumnsAndColours) {
    // bracket_attr is for the title's first and last character and inner_attr for those between;
    // only the mask entry title has two different colours. For " Help " the outer characters are
    // blanks.
    struct Case {
        const int16_t* handle;
        int col, row;
        std::string title;
        uint8_t bracket_attr, inner_attr, frame_char;
    };
    const Case cases[] = {
        {&mask_entry_popup, 2, 0, "[ Enter file name mask ]", 0x1F, 0x1E, 0xC4},
        {&mask_help_popup, 20, 0, "[ Scan mask help ]", 0x74, 0x74, 0xCD},
        {&output_path_popup, 11, 0, "[ Enter drive, path and list file name ]", 0x1E, 0x1E, 0xC4},
        {&message_popup, 1, 6, "[ Hit any key to continue ]", 0x4F, 0x4F, 0xCD},
        {&progress_popup, 10, 0, "[ Progress ]", 0x4F, 0x4F, 0xC4},
        {&viewer_help_popup, 19, 0, " Help ", 0x70, 0x70, 0xC4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const int16_t h = *c.handle;
        // The mask title, 24 characters from column 2, ends at column 25, so the inner run covers
        // the 22 cells from 3 to 24.
        const int last = c.col + static_cast<int>(c.title.size()) - 1;
        EXPECT_EQ(text_at(h, c.col, c.row, c.title.size()), c.title);
        EXPECT_EQ(attr_at(h, c.col, c.row), c.bracket_attr);
        EXPECT_EQ(attr_at(h, last, c.row), c.bracket_attr);
        expect_attr_run(h, c.col + 1, c.row, last - c.col - 1, c.inner_attr);
        // The message prompt starts at column 1, where the cell to its left is the corner and not
        // an edge character.
        if (c.col > 1) {
            EXPECT_EQ(char_at(h, c.col - 1, c.row), c.frame_char);
        }
        EXPECT_EQ(char_at(h, last + 1, c.row), c.frame_char);
    }
}

TEST_F(PopupImagesTest, KeyNamesStandOutFromTheirHints) {
    struct Case {
        const int16_t* handle;
        int col, row;
        std::string hint;
        // Characters to be highlighted behind the '<'. It is 2 for "<F1 >", whose padding blank
        // keeps the hint's colour.
        size_t key_length;
    };
    // clang-format off
    const Case cases[] = {
        {&mask_entry_popup, 3, 4, "<Ret> - Accept entry", 3},
        {&mask_entry_popup, 3, 5, "<Esc> - Abort function", 3},
        {&mask_entry_popup, 3, 6, "<F1 > - Help", 2},
        {&drive_popup, 4, 10, "<Spc> - Toggle on/off", 3},
        {&drive_popup, 4, 11, "<Ret> - To finish", 3},
        {&drive_popup, 4, 12, "<Esc> - To cancel", 3},
        {&output_path_popup, 6, 6, "<Ret> - Accept entry", 3},
        {&output_path_popup, 34, 6, "<Esc> - Abort function", 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        const int16_t h = *c.handle;
        EXPECT_EQ(text_at(h, c.col, c.row, c.hint.size()), c.hint);
        for (size_t i = 0; i < c.hint.size(); ++i) {
            // Character 0 is the '<', so a three-letter key covers characters 1 to 3 and the '>'
            // at 4 is plain again.
            const bool key = i >= 1 && i <= c.key_length;
            EXPECT_EQ(attr_at(h, c.col + static_cast<int>(i), c.row), key ? 0x1B : 0x1E) << "character " << i;
        }
    }
}

TEST_F(PopupImagesTest, EntryFieldsAreBracketedBrightWhiteOnBlack) {
    struct Case {
        const int16_t* handle;
        int first, last;  // the brackets' columns on row 2
    };
    const Case cases[] = {{&mask_entry_popup, 7, 20}, {&output_path_popup, 2, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE("field from column " + std::to_string(c.first));
        const int16_t h = *c.handle;
        // Columns 7 and 20 enclose 12 cells, columns 2 and 59 enclose 56.
        const size_t inside = static_cast<size_t>(c.last - c.first - 1);
        EXPECT_EQ(text_at(h, c.first, 2, inside + 2), "[" + std::string(inside, ' ') + "]");
        expect_attr_run(h, c.first, 2, c.last - c.first + 1, 0x0F);
        // The cells just outside the brackets still have the box's colour, which shows that the
        // field does not run over.
        EXPECT_EQ(attr_at(h, c.first - 1, 2), 0x1F);
        EXPECT_EQ(attr_at(h, c.last + 1, 2), 0x1F);
    }
}

TEST_F(PopupImagesTest, DrivePopupHasHeadingsRulesAndFourListRows) {
    const int16_t h = drive_popup;
    // Both strings span the full 27 cells inside the frame, so stray characters beside the
    // headings would show up too.
    EXPECT_EQ(text_at(h, 1, 1, 27), " Select disk(s) to process ");
    EXPECT_EQ(text_at(h, 1, 3, 27), "  Use?   Drive     Size    ");
    for (int row : {2, 4, 9}) {
        SCOPED_TRACE("rule on row " + std::to_string(row));
        EXPECT_EQ(text_at(h, 0, row, 29), "\xC3" + std::string(27, '\xC4') + "\xB4");
        expect_attr_run(h, 0, row, 29, 0x1E);
    }
    // The character check takes in the frame at columns 0 and 28, while the list colour is
    // expected only between them.
    for (int row = 5; row <= 8; ++row) {
        SCOPED_TRACE("list row " + std::to_string(row));
        EXPECT_EQ(text_at(h, 0, row, 29), "\xB3" + std::string(27, ' ') + "\xB3");
        expect_attr_run(h, 1, row, 27, 0x1B);
        EXPECT_EQ(attr_at(h, 0, row), 0x1E);
        EXPECT_EQ(attr_at(h, 28, row), 0x1E);
    }
    expect_attr_run(h, 1, 3, 27, 0x1E);
}

TEST_F(PopupImagesTest, MaskHelpKeepsItsTextAsWritten) {
    const int16_t h = mask_help_popup;
    const std::string first = "The filename mask is used to determine which files  KOZ";
    // Compared exactly as the image spells and spaces it, so a change to the wording in
    // build_mask_help_image needs the same change here.
    const std::string typo = "you  may  scan every file beggining with 'A'  by  using";
    EXPECT_EQ(text_at(h, 3, 2, first.size()), first);
    EXPECT_EQ(text_at(h, 3, 8, typo.size()), typo);
    // Read from column 1, two cells before the text, to check the blanks around this short last
    // line as well.
    EXPECT_EQ(text_at(h, 1, 9, 11), "  'A*.*'.  ");
    EXPECT_EQ(text_at(h, 1, 5, 59), std::string(59, ' '));
    expect_attr_run(h, 1, 8, 59, 0x70);
}

// Alt-T's question, registered after the others, in the mask help's look.
TEST_F(PopupImagesTest, TheKeepPopupNamesEachRuleByItsKey) {
    ASSERT_EQ(register_keep_popup(), 0);
    const int16_t h = keep_popup;
    // The fixture has used handles 0 to 7, so the next one is 8.
    ASSERT_EQ(h, 8);
    const PopupWindow& popup = popup_table[h];
    EXPECT_EQ((std::vector<int>{popup.x, popup.y, popup.width, popup.height}), (std::vector<int>{18, 5, 44, 13}));
    EXPECT_EQ(popup.has_shadow, 1u);
    EXPECT_EQ(popup.shadow_attr, 0x08);
    EXPECT_EQ(char_at(h, 0, 0), 0xD5);
    EXPECT_EQ(char_at(h, 43, 12), 0xBE);
    EXPECT_EQ(char_at(h, 0, 6), 0xB3);
    EXPECT_EQ(text_at(h, 9, 0, 26), "[ Tag every copy but one ]");
    expect_attr_run(h, 9, 0, 26, 0x74);
    const struct {
        int row;
        const char* hint;
        // The cells between '<' and '>'. "<C..Z>" has 4, since the dots are highlighted with the
        // letters.
        int key_length;
        // clang-format off
    } hints[] = {
        {5, "<1> - The first listed", 1},
        {6, "<2> - The oldest (date and time)", 1},
        {7, "<3> - The newest (date and time)", 1},
        {8, "<4> - The shortest path", 1},
        {9, "<C..Z> - The one on that drive", 4},
        {11, "<Esc> - Abort function", 3},
    };
    // clang-format on
    for (const auto& hint : hints) {
        SCOPED_TRACE(hint.hint);
        const int length = static_cast<int>(std::string(hint.hint).size());
        EXPECT_EQ(text_at(h, 5, hint.row, static_cast<size_t>(length)), hint.hint);
        // The '<' is at column 5, so the key starts at 6. For "<1> - The first listed", 22
        // characters long, that leaves 22 - 1 - 1 = 20 plain cells from column 7.
        expect_attr_run(h, 6, hint.row, hint.key_length, 0x74);
        expect_attr_run(h, 6 + hint.key_length, hint.row, length - 1 - hint.key_length, 0x70);
    }
    EXPECT_EQ(text_at(h, 3, 2, 33), "Which copy of each group is kept?");
    EXPECT_EQ(text_at(h, 3, 3, 27), "Every other copy is tagged.");
}

TEST_F(PopupImagesTest, MessagePopupHasABlackInteriorForTheText) {
    const int16_t h = message_popup;
    for (int row = 1; row <= 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // All 62 cells of the row: a side, 60 blanks and a side.
        EXPECT_EQ(text_at(h, 0, row, 62), "\xBA" + std::string(60, ' ') + "\xBA");
        expect_attr_run(h, 1, row, 60, 0x0F);
        EXPECT_EQ(attr_at(h, 0, row), 0x4F);
        EXPECT_EQ(attr_at(h, 61, row), 0x4F);
    }
}

TEST_F(PopupImagesTest, ProgressPopupHasItsBarTrack) {
    const int16_t h = progress_popup;
    // One side, the cell before the track, 29 dots and the other side make up the 32 columns.
    EXPECT_EQ(text_at(h, 0, 1, 32), "\xB3\xB4" + std::string(29, '\xFA') + "\xB3");
    EXPECT_EQ(attr_at(h, 1, 1), 0x4D);
    expect_attr_run(h, 2, 1, 29, 0x4F);
}

TEST_F(PopupImagesTest, ViewerHelpListsTheKeysInTwoColumns) {
    const int16_t h = viewer_help_popup;
    EXPECT_EQ(text_at(h, 6, 1, 4), "Keys");
    EXPECT_EQ(text_at(h, 24, 1, 8), "Function");
    expect_attr_run(h, 6, 1, 4, 0x74);
    expect_attr_run(h, 24, 1, 8, 0x74);
    // Columns 5 and 10 lie on either side of "Keys" and show that the title colour covers the word
    // alone.
    EXPECT_EQ(attr_at(h, 5, 1), 0x70);
    EXPECT_EQ(attr_at(h, 10, 1), 0x70);

    EXPECT_EQ(char_at(h, 0, 2), 0xC3);
    // The joints at column 17 replace cells of the two rules, so this also checks that they were
    // put after the rules.
    EXPECT_EQ(char_at(h, 17, 2), 0xC2);
    EXPECT_EQ(char_at(h, 42, 15), 0xB4);
    EXPECT_EQ(char_at(h, 17, 15), 0xC1);
    for (int row = 3; row <= 14; ++row) EXPECT_EQ(char_at(h, 17, row), 0xB3) << "row " << row;

    struct Line {
        int row;
        std::string key, function;
    };
    // The first and last rows and one between. Row 11 belongs to the ninth key, 3 + 8, so a key
    // added or removed earlier in the list shifts it.
    const Line lines[] = {
        {3, "Esc", "Exit Viewer"},
        {11, "Ctrl Right/Left", "Animated scroll"},
        {14, "T key", "Toggle 0/4/8 tab width"},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.key);
        EXPECT_EQ(text_at(h, 1, line.row, line.key.size() + 1), " " + line.key);
        // One blank is expected on either side. The longest function has 22 characters, so its
        // check runs from column 18 to 41, the last one inside the frame.
        EXPECT_EQ(text_at(h, 18, line.row, line.function.size() + 2), " " + line.function + " ");
    }
    EXPECT_EQ(text_at(h, 4, 16, 35), "Lines over 256 characters are split");
    expect_attr_run(h, 1, 14, 41, 0x70);
}

TEST_F(PopupImagesTest, ViewerScreenHasStatusLineTextAreaAndKeyLine) {
    const int16_t h = viewer_screen_popup;
    EXPECT_EQ(text_at(h, 0, 0, 40), "  Line : 1        Col : 1      File :   ");
    expect_attr_run(h, 1, 0, 7, 0x74);
    expect_attr_run(h, 18, 0, 5, 0x74);
    expect_attr_run(h, 31, 0, 6, 0x74);
    // Apart from the figures at 9 and 24, these columns include the cells next to each label: 0
    // and 8 around "Line :", 17 and 23 around "Col :", 30 and 37 around "File :".
    for (int col : {0, 8, 9, 17, 23, 24, 30, 37, 79}) EXPECT_EQ(attr_at(h, col, 0), 0x70) << "status column " << col;

    EXPECT_EQ(char_at(h, 36, 1), 0x00);
    EXPECT_EQ(attr_at(h, 36, 1), 0x1E);
    for (int row : {1, 12, 23}) {
        // Columns 35 and 37 are the neighbours of the character 0 on row 1 and must be ordinary
        // blanks.
        for (int col : {0, 35, 37, 79}) {
            EXPECT_EQ(image_cell(h, col, row), make_cell(' ', 0x1E)) << col << "," << row;
        }
    }

    // The literal is split behind "\xFA" because a hex escape takes in all hex digits that follow:
    // joined to "End" or "Esc" it would swallow the E. Adjacent literals are put together only
    // after their escapes are read.
    const std::string keys = std::string(15, ' ') +
                             "F1\xFA\x18\x19\x1B\x1A\xFA"
                             "PgUp\xFA"
                             "PgDn\xFA"
                             "Home\xFA"
                             "End\xFA"
                             "Esc\xFA"
                             "T\xFA"
                             "W \xB3 Ctrl - PgUp\xFA"
                             "PgDn\xFA\x1B\x1A\xFA"
                             "Home";
    // The keys end after 76 characters, so the last four cells of the row must be blank.
    EXPECT_EQ(text_at(h, 0, 24, 80), keys + std::string(80 - keys.size(), ' '));
    // Keys, arrows and Ctrl stand out; dots, the bar, the dash and blanks do not.
    for (int col = 0; col < 80; ++col) {
        const uint8_t ch = char_at(h, col, 24);
        // The colour can be told from the character alone because none of the key names contains a
        // blank, dot, bar or dash.
        const bool plain = ch == ' ' || ch == 0xFA || ch == 0xB3 || ch == '-';
        EXPECT_EQ(attr_at(h, col, 24), plain ? 0x70 : 0x74) << "key line column " << col;
    }
}

// What a dialog shows comes from the image, which writing never changes.
TEST_F(PopupImagesTest, ShowingDrawsTheImageAndWritingLeavesItAlone) {
    const PopupWindow& popup = popup_table[drive_popup];
    // A copy of the cells, taken before the popup is shown, so that the final comparison has
    // something independent of the image to go by.
    const std::vector<Cell> stored(popup.image, popup.image + popup.width * popup.height);
    ASSERT_EQ(popup_show(drive_popup), 0);
    // The popup stands at column 25, row 5, so its text at column 2, row 1 appears on screen at
    // column 27, row 6.
    EXPECT_EQ(headless_screen_row(6).substr(27, 25), "Select disk(s) to process");
    // Row before column here: the first list cell, column 1 of row 5 in the popup, is screen row
    // 10, column 26.
    EXPECT_EQ(headless_screen_attr(10, 26), 0x1B);
    // Writes over a list row in another colour, so a write that reached the image would change
    // both characters and attributes there.
    ASSERT_EQ(popup_write_text(drive_popup, 1, 5, 0x70, "   C:        1000000"), 0);
    ASSERT_EQ(popup_hide(drive_popup), 0);
    EXPECT_EQ(std::vector<Cell>(popup.image, popup.image + popup.width * popup.height), stored);
}

}  // namespace
