/*
 * Runs the viewer against a headless screen, keyboard and speaker and compares the cells, status
 * fields, tones and shared viewer state with what the file's bytes should give. Most tests write a
 * file, open it with open_viewer, feed keys through press and close it again; a few go through
 * view_file or view_selected_file, which run the key loop themselves and therefore need their keys
 * queued beforehand. The expected text comes from display_lines, worked out apart from the
 * viewer's own line table. Popups are registered anew at chosen places where a test has to read
 * what a box drew after it is hidden.
 */
#include "viewer/viewer.h"

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <new>

#include "core/file_table_writes.h"
#include "core/list_state_writes.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/video.h"
#include "scan/file_table.h"
#include "ui/keyboard.h"
#include "ui/list_window.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "viewer/viewer_test_support.h"

namespace {

// While set, the viewer's block buffer cannot be had, as when memory is short.
bool refuse_view_buffer = false;

}  // namespace

// Replaces the nothrow array form for the whole test program, which is the form open_viewer asks
// for its block with. Other requests go on to the ordinary operator new[], so the matching
// delete[] still fits, and its exception becomes the null this form must return.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    // Both conditions are needed: other nothrow arrays must still be had while the flag is set,
    // unless they happen to be of the block's size.
    if (refuse_view_buffer && size == VIEW_BLOCK_BYTES) return nullptr;
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace viewer_test {
namespace {

// Rows and columns count from 0 here, while the console calls in the viewer count from 1: its rows
// 1 and 25 are 0 and 24.
constexpr int STATUS_ROW = 0;
constexpr int KEY_ROW = 24;
// Has to agree with PROGRESS_BAR_ATTR in view_keys.cpp, which is private to that file.
constexpr uint8_t BAR_ATTR = 0x4D;

// The directory iterator holds a descriptor of its own while it counts, so the figure is
// meaningful only when compared with that of another call.
size_t open_descriptors() {
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// No line break follows the last line, so the file has exactly count display lines and no empty
// one at its end. The format must take one int and its result fit in 40 bytes.
std::string numbered_lines(int count, const char* format = "line %d") {
    std::string file;
    for (int i = 1; i <= count; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, format, i);
        file += line;
        if (i < count) file += "\r\n";
    }
    return file;
}

class ViewerScreenTest : public ViewerTest {
protected:
    // Reset here as well as in the test, since an ASSERT that returns early would leave later
    // tests without a block buffer.
    void TearDown() override {
        refuse_view_buffer = false;
        ViewerTest::TearDown();
    }

    // The keys, then Esc, through the viewer's key loop.
    static void press(const std::vector<uint16_t>& keys) { type_keys_as_read(keys, viewer_key_loop); }

    // Row 0 of the progress box then lies on the text area's last row, and
    // its bar on the key line, where no redraw reaches it: what the bar
    // showed stays to be read.
    static void progress_box_over_key_line() {
        static const Cell stand_in[1] = {make_cell(' ', 0x4F)};
        // The box's corner is column 24, row 23, counted from 0. The bar is drawn at row 1 and
        // from column 1 inside the box, which makes it row 24 and column 25 of the screen.
        progress_popup = popup_register(24, 23, 1, 1, 0, 0x08, stand_in);
        ASSERT_GE(progress_popup, 0);
    }
    // The bar's length on the key line: cells of 0xC4 from column 25, then
    // the head 0xB4; -1 when there is no bar.
    static int bar_on_key_line() {
        // For a length of n, draw_progress fills n cells and puts the head in the next one. With n
        // = 3 that is columns 25 to 27 and the head in 28, where the loop stops.
        int n = 0;
        while (headless_screen_char(KEY_ROW, 25 + n) == 0xC4 && headless_screen_attr(KEY_ROW, 25 + n) == BAR_ATTR) ++n;
        const bool head =
            headless_screen_char(KEY_ROW, 25 + n) == 0xB4 && headless_screen_attr(KEY_ROW, 25 + n) == BAR_ATTR;
        // Cells without a head do not count as a bar. A head in column 25 alone is a bar of length
        // 0, which differs from -1.
        return head ? n : -1;
    }
    // The message box puts back what lay beneath it; a stand-in of one cell
    // leaves its text on screen.
    static void message_text_stays() {
        static const Cell stand_in[1] = {make_cell(' ', 0x4F)};
        message_popup = popup_register(9, 9, 1, 1, 0, 0x08, stand_in);
        ASSERT_GE(message_popup, 0);
    }

    // The listed files of one group, in this order, found as a scan finds them.
    static void list_files(const std::vector<std::string>& names) {
        const int32_t drive = add_dir_entry(0, "C:");
        // Added last to first, so that after build_index number k stands for names[k]; the loop
        // below and the tests that set current_index depend on it.
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            FindRecord found{};
            ASSERT_EQ(dos_find_first(("C:\\" + *name).c_str(), 0x07, &found), 0) << *name;
            add_file_entry(drive, &found.attrib, dos_find_file_id(&found));
        }
        build_index();
        for (size_t k = 0; k < names.size(); ++k) {
            // The list shows the files in index order, all in group 1, so current_index can be
            // used directly as a position in names.
            writable::DupList[k] = static_cast<int32_t>(k);
            writable_listed_file(static_cast<int32_t>(k))->group = 1;
        }
        writable::dup_count = static_cast<int32_t>(names.size());
        writable::group_count = 1;
    }

    // The columns are one less than in viewer_status.cpp: the line number written at column 10 is
    // read from 9, the column number written at 25 from 24.
    static std::string status_field(int col, int width) { return headless_screen_row(STATUS_ROW).substr(col, width); }
    static std::string line_field() { return status_field(9, 7); }
    static std::string col_field() { return status_field(24, 5); }
    static std::string high_field() { return headless_screen_row(KEY_ROW).substr(1, 6); }
    static std::string tab_field() { return headless_screen_row(KEY_ROW).substr(8, 6); }
    // Left-aligned and padded with blanks like the viewer's own fields, so a digit left over from
    // a longer number shows up as a difference.
    static std::string field(unsigned long value, int width) {
        char text[24];
        std::snprintf(text, sizeof text, "%-*lu", width, value);
        return text;
    }

    // The text rows show these lines from display line `first` (1-based)
    // on, and blanks past the last.
    static ::testing::AssertionResult text_rows_show(const std::vector<std::string>& lines, size_t first) {
        for (int r = 0; r < TEXT_ROWS; ++r) {
            // Row 0 with first = 24 is lines[23]. An index past the end stands for a blank row,
            // which also catches text that an earlier page left behind.
            const size_t k = first - 1 + static_cast<size_t>(r);
            const std::string expected = padded(k < lines.size() ? lines[k] : "");
            if (text_row(r) != expected) {
                return ::testing::AssertionFailure()
                       << "row " << r << " shows \"" << text_row(r) << "\", not \"" << expected << "\"";
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// ---- Opening and closing ------------------------------------------------------------

TEST_F(ViewerScreenTest, OpeningShowsTheViewerScreenWithTheFirstPage) {
    const std::string file = numbered_lines(40);
    const std::string path = write("FIRST.TXT", file);
    // The cursor is made visible first, so that finding it hidden after opening is the viewer's
    // doing.
    CursorShape shown{1, 0x06, 0x07};
    cursor_shape(&shown);
    ASSERT_TRUE(headless_cursor_visible());
    ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
    EXPECT_EQ(headless_screen_row(STATUS_ROW).substr(0, 38), "  Line : 1        Col : 1      File : ");
    // 42 cells take in the 41 of the name field and the screen's last column, which must stay
    // blank.
    EXPECT_EQ(status_field(38, 42), padded("C:\\FIRST.TXT").substr(0, 42));
    EXPECT_TRUE(text_rows_show(display_lines(file), 1));
    EXPECT_EQ(headless_screen_row(KEY_ROW).substr(0, 17), "        Tab 8  F1");
    EXPECT_EQ(headless_screen_attr(1, 0), TEXT_ATTR);
    EXPECT_FALSE(headless_cursor_visible());
    // open_viewer sounds one tone on success; later tests count this one in.
    ASSERT_EQ(headless_tones().size(), 1u);
    EXPECT_EQ(headless_tones()[0].frequency, 2000u);
    close_viewer();
}

TEST_F(ViewerScreenTest, EscPutsBackTheScreenTheCursorItsShapeAndTheColours) {
    // Long enough that End has to load further blocks before it reaches the last page.
    const std::string path = write("BACK.TXT", mixed_file(200000));
    con_gotoxy(12, 7);
    BiosRegs shape{0x0100, 0, 0x0607, 0};
    bios_video(shape);
    con_textattr(0x1F);
    const std::vector<uint8_t> before = screen_cells();
    // The x answers the help box. Ctrl-PgUp stands between End and Esc because End looks at the
    // next waiting key whenever it loads a block, and an Esc there would stop its search.
    headless_push_keys({KEYWORD_PGDN, typed_key_word('t'), typed_key_word('w'), KEYWORD_RIGHT, KEYWORD_F1,
                        typed_key_word('x'), KEYWORD_END, KEYWORD_CTRL_PGUP, KEYWORD_ESC});
    EXPECT_EQ(view_file(path.c_str()), VIEW_DONE);
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_TRUE(screen_cells() == before);
    // con_gotoxy(12, 7) counts from 1, the headless cursor from 0, hence row 6 and column 11.
    EXPECT_EQ(headless_cursor_row(), 6);
    EXPECT_EQ(headless_cursor_col(), 11);
    BiosRegs now{0x0300, 0, 0, 0};
    bios_video(now);
    EXPECT_EQ(now.cx, 0x0607);
    EXPECT_TRUE(headless_cursor_visible());
    EXPECT_EQ(con_gettextattr(), 0x1F);
    EXPECT_EQ(end_known, 0);
    EXPECT_EQ(view_buffer, nullptr);
}

TEST_F(ViewerScreenTest, EveryOpeningStartsFromTheFirstColumnTabsOf8AndBit8Shown) {
    const std::string path = write("AGAIN.TXT", "A\tB\xE9");
    // The first viewing leaves tabs unexpanded, bit 8 hidden and the text moved one column right.
    // These are globals that outlive the viewer, so the second opening has to reset them itself.
    headless_push_keys({typed_key_word('t'), typed_key_word('w'), KEYWORD_RIGHT, KEYWORD_DOWN, KEYWORD_ESC});
    ASSERT_EQ(view_file(path.c_str()), VIEW_DONE);
    ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
    EXPECT_EQ(line_field(), field(1, 7));
    EXPECT_EQ(col_field(), field(1, 5));
    EXPECT_EQ(high_field(), "      ");
    EXPECT_EQ(tab_field(), "Tab 8 ");
    // With tabs of 8 the A takes column 0 and the B lands in column 8.
    EXPECT_EQ(text_row(0), padded("A       B\xE9"));
    close_viewer();
}

TEST_F(ViewerScreenTest, OnAMonochromeAdapterTheTextGoesToItsOwnScreen) {
    start_screen(true);
    const std::string path = write("MONO.TXT", "on the mono screen");
    const uint8_t* colour = video_memory(COLOR_TEXT_SEGMENT);
    // A copy of the whole colour screen, since a write to the wrong segment would not show in
    // text_row.
    const std::vector<uint8_t> colour_before(colour, colour + SCREEN_BYTES);
    ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
    EXPECT_EQ(view_segment, MONO_TEXT_SEGMENT);
    EXPECT_EQ(text_row(0), padded("on the mono screen"));
    EXPECT_TRUE(std::vector<uint8_t>(colour, colour + SCREEN_BYTES) == colour_before);
    close_viewer();
}

TEST_F(ViewerScreenTest, ViewFileFailsBeforeDrawingAndSaysWhy) {
    struct Case {
        const char* what;
        const char* name;  // listed, then taken away when missing
        const char* bytes;
        bool missing;
        bool no_memory;
        int16_t result;
        const char* message;
    };
    const Case cases[] = {
        {"an empty file", "EMPTY.TXT", "", false, false, VIEW_EMPTY_FILE, "           Why view a file of 0 length ?"},
        {"a file gone since the scan", "GONE.TXT", "x", true, false, VIEW_CANNOT_OPEN,
         "           The viewer couldn't open that file"},
        {"no memory for the block", "FULL.TXT", "some text", false, true, VIEW_NO_MEMORY,
         "           The viewer needs about 16k more memory"},
    };
    message_text_stays();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write(c.name, c.bytes);
        // Listed while the file still exists, then removed: the list has to hold an entry whose
        // file is gone by the time F10 opens it.
        list_files({c.name});
        writable::current_index = 0;
        if (c.missing) fs::remove(host(c.name));
        uint8_t* message_cells = video_memory(COLOR_TEXT_SEGMENT) + MESSAGE_ROW * SCREEN_ROW_BYTES;
        for (int col = 0; col < SCREEN_COLS; ++col) message_cells[col * 2] = ' ';
        const size_t descriptors = open_descriptors();
        const size_t tones = headless_tones().size();
        const std::vector<uint8_t> before = screen_cells();
        refuse_view_buffer = c.no_memory;
        // Called directly first: the result alone comes back, with no cell changed, no tone and no
        // descriptor kept. Telling the user is left to view_selected_file below.
        EXPECT_EQ(view_file(path.c_str()), c.result);
        EXPECT_TRUE(screen_cells() == before);
        EXPECT_EQ(headless_tones().size(), tones);
        EXPECT_EQ(open_descriptors(), descriptors);
        view_selected_file();
        refuse_view_buffer = false;
        EXPECT_EQ(open_descriptors(), descriptors);
        const size_t length = std::string(c.message).size();
        // The box's text area is 62 columns wide from column 9 and the message is centred in it:
        // 40 characters would start at 9 + 11 = 20.
        EXPECT_EQ(headless_screen_row(MESSAGE_ROW).substr(9 + (62 - length) / 2, length), c.message);
        EXPECT_EQ(headless_tones().size(), tones + 1);  // the message box's
        EXPECT_EQ(view_buffer, nullptr);
        // Empties the file table, so that the next case's file is again the only one listed.
        table_reset();
    }
}

TEST_F(ViewerScreenTest, F10WithAnEmptyListOnlySaysSo) {
    message_text_stays();
    writable::dup_count = 0;
    view_selected_file();
    EXPECT_NE(headless_screen_row(MESSAGE_ROW).find("No duplicate files in list.  Function cancelled."),
              std::string::npos);
    // The refusal comes before a path is built or a buffer allocated.
    EXPECT_EQ(view_buffer, nullptr);
}

TEST_F(ViewerScreenTest, F10ViewsTheFileUnderTheCursor) {
    // The two texts differ in length, so view_length tells which file was opened.
    write("ONE.TXT", "first file");
    write("TWO.TXT", "the second, longer file");
    list_files({"ONE.TXT", "TWO.TXT"});
    writable::current_index = 1;
    const std::vector<uint8_t> before = screen_cells();
    // Queued beforehand, as view_selected_file returns only after the key loop has read an Esc.
    headless_push_key(KEYWORD_ESC);
    view_selected_file();
    EXPECT_EQ(view_length, static_cast<int64_t>(fs::file_size(host("TWO.TXT"))));
    EXPECT_TRUE(screen_cells() == before);
    ASSERT_EQ(headless_tones().size(), 1u);  // the viewer's opening tone, no message
}

// ---- The status line --------------------------------------------------------------

TEST_F(ViewerScreenTest, TheFileNameFitsIn41CharactersOrShowsItsLast38) {
    struct Case {
        const char* name;
        std::string shown;
    };
    const std::string dirs = "DIRECTOR/SUBDIREC/DEEPERDI/";
    // "C:\" and the directories make 30 characters. A name of 11 gives 41, which just fits; one of
    // 12 gives 42, so the first four, "C:\D", give way to the three dots.
    const Case cases[] = {
        {"NAME123.TXT", "C:\\DIRECTOR\\SUBDIREC\\DEEPERDI\\NAME123.TXT"},
        {"NAME1234.TXT", "...IRECTOR\\SUBDIREC\\DEEPERDI\\NAME1234.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(dirs + c.name, "text");
        ASSERT_EQ(c.shown.size(), 41u);
        ASSERT_EQ(path.size(), std::string(c.name).size() == 11 ? 41u : 42u);
        ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
        EXPECT_EQ(status_field(38, 41), c.shown);
        // The last column of the status line stays blank even when the field is full.
        EXPECT_EQ(status_field(79, 1), " ");
        close_viewer();
    }
}

TEST_F(ViewerScreenTest, KeysMoveTheTextAndTheStatusFieldsFollow) {
    const std::string file = "A\tB\xE9\r\n" + numbered_lines(200);
    const std::vector<std::string> lines = display_lines(file);
    struct Step {
        std::vector<uint16_t> keys;
        unsigned long line;  // the line and column fields, from 1
        unsigned long col;
        const char* high;
        const char* tabs;
        std::string top_row;  // "" for the file's line `line` as it is
    };
    const Step steps[] = {
        {{}, 1, 1, "      ", "Tab 8 ", "A       B\xE9"},
        {{typed_key_word('t')}, 1, 1, "      ", "NoTabs", "A\tB\xE9"},
        {{typed_key_word('t')}, 1, 1, "      ", "Tab 4 ", "A   B\xE9"},
        {{typed_key_word('w')}, 1, 1, "NoHigh", "Tab 4 ", "A   Bi"},
        {{typed_key_word('t')}, 1, 1, "NoHigh", "Tab 8 ", "A       Bi"},
        {{typed_key_word('w')}, 1, 1, "      ", "Tab 8 ", "A       B\xE9"},
        {{KEYWORD_DOWN, KEYWORD_DOWN}, 3, 1, "      ", "Tab 8 ", ""},
        {{KEYWORD_RIGHT}, 3, 2, "      ", "Tab 8 ", "ine 2"},
        {{KEYWORD_CTRL_RIGHT}, 3, 42, "      ", "Tab 8 ", " "},
        {{KEYWORD_CTRL_LEFT}, 3, 2, "      ", "Tab 8 ", "ine 2"},
        {{KEYWORD_LEFT, KEYWORD_LEFT}, 3, 1, "      ", "Tab 8 ", ""},
        {{KEYWORD_RIGHT, KEYWORD_CTRL_HOME}, 3, 1, "      ", "Tab 8 ", ""},
        {{KEYWORD_PGDN}, 26, 1, "      ", "Tab 8 ", ""},
        {{KEYWORD_CTRL_PGUP}, 4, 1, "      ", "Tab 8 ", ""},
        {{KEYWORD_CTRL_PGDN}, 26, 1, "      ", "Tab 8 ", ""},
        {{KEYWORD_PGUP}, 3, 1, "      ", "Tab 8 ", ""},
        {{KEYWORD_UP, KEYWORD_UP, KEYWORD_UP}, 1, 1, "      ", "Tab 8 ", "A       B\xE9"},
        {{KEYWORD_PGDN, KEYWORD_PGDN, KEYWORD_HOME}, 1, 1, "      ", "Tab 8 ", "A       B\xE9"},
    };
    const std::string path = write("KEYS.TXT", file);
    ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // The Esc that press adds leaves the key loop but does not close the viewer, so position
        // and flags last into the next step.
        press(step.keys);
        EXPECT_EQ(line_field(), field(step.line, 7));
        EXPECT_EQ(col_field(), field(step.col, 5));
        EXPECT_EQ(high_field(), step.high);
        EXPECT_EQ(tab_field(), step.tabs);
        EXPECT_EQ(line_number, step.line);
        EXPECT_EQ(text_row(0), padded(step.top_row.empty() ? lines[step.line - 1] : step.top_row));
    }
    EXPECT_EQ(headless_tones().size(), 1u);  // none but the opening tone
    close_viewer();
}

TEST_F(ViewerScreenTest, KeysWithoutACommandBeepAndChangeNothing) {
    const std::string path = write("BEEP.TXT", numbered_lines(50));
    ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
    const std::vector<uint8_t> before = screen_cells();
    press({typed_key_word('x'), KEYWORD_ENTER, KEYWORD_F2});  // x, Enter, F2
    EXPECT_TRUE(screen_cells() == before);
    // One tone from opening and one for each of the three keys.
    ASSERT_EQ(headless_tones().size(), 4u);
    for (const ToneRecord& t : headless_tones()) EXPECT_EQ(t.frequency, 2000u);
    close_viewer();
}

TEST_F(ViewerScreenTest, F1ShowsTheKeyHelpOverTheTextUntilAKey) {
    const std::string path = write("HELP.TXT", numbered_lines(50));
    ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
    const std::vector<uint8_t> before = screen_cells();
    // A reference into the popup table, so that shown and saved_cells are read as they stand after
    // the box has closed.
    const PopupWindow& help = popup_table[viewer_help_popup];
    press({KEYWORD_F1, typed_key_word('x')});
    EXPECT_TRUE(screen_cells() == before);
    EXPECT_FALSE(help.shown);
    // What the help box covered was the viewer's text.
    EXPECT_EQ(help.saved_cells[0], make_cell(headless_screen_char(help.y, help.x), TEXT_ATTR));
    EXPECT_EQ(headless_tones().size(), 1u);  // x went to the help, not to the viewer
    close_viewer();
}

// ---- End and the last page ----------------------------------------------------------

TEST_F(ViewerScreenTest, EndShowsTheLastPage) {
    struct Case {
        const char* what;
        std::string file;
        bool table_full_at_the_end = false;  // its 1000th line ends where the file does
    };
    std::string thousand;
    // Lines "000" to "999", 4 bytes each and every one ended by a line feed, the last included.
    for (int i = 0; i < 1000; ++i) thousand += (i < 100 ? (i < 10 ? "00" : "0") : "") + std::to_string(i) + "\n";
    const Case cases[] = {
        {"a file that fits one block", numbered_lines(100)},
        {"a file of fewer than 23 lines", numbered_lines(10)},
        {"exactly 23 lines", numbered_lines(23)},
        {"1000 lines, the table full at the file's end: no empty line after", thousand, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = display_lines(c.file);
        // display_lines counts an empty line after the final line feed. The viewer's table has no
        // room for it after 1000 entries, so it is dropped from the expected text.
        if (c.table_full_at_the_end) lines.pop_back();
        const std::string path = write("END" + std::to_string(n++), c.file);
        ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
        press({KEYWORD_END});
        const size_t first = lines.size() >= 23 ? lines.size() - 22 : 1;
        EXPECT_EQ(line_number, first);
        EXPECT_EQ(line_field(), field(first, 7));
        EXPECT_TRUE(text_rows_show(lines, first));
        EXPECT_EQ(end_known, 1);
        EXPECT_FALSE(popup_table[progress_popup].shown);
        close_viewer();
    }
}

TEST_F(ViewerScreenTest, EndInALargeFileShowsProgressAndASecondEndJumpsStraightThere) {
    // An ASSERT that fails inside the helper returns only from the helper; this wrapper ends the
    // test too.
    ASSERT_NO_FATAL_FAILURE(progress_box_over_key_line());
    const std::string file = mixed_file(200000);
    const std::vector<std::string> lines = display_lines(file);
    const std::string path = write("LARGE.TXT", file);
    ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
    press({KEYWORD_END});
    EXPECT_EQ(line_number, lines.size() - 22);
    EXPECT_TRUE(text_rows_show(lines, lines.size() - 22));
    EXPECT_EQ(buffer_pos + buffer_len, view_length);  // the file's last block
    // The same division as in draw_progress. The bar is drawn after each load, so what remains on
    // the key line belongs to the last block loaded.
    EXPECT_EQ(bar_on_key_line(), buffer_pos * 30 / view_length);
    EXPECT_GE(bar_on_key_line(), 25);
    EXPECT_FALSE(popup_table[progress_popup].shown);
    ASSERT_EQ(end_known, 1);
    EXPECT_EQ(end_buffer_pos, buffer_pos);
    EXPECT_EQ(end_line_number, line_number);
    EXPECT_EQ(end_top_line, top_line);
    // Rows 0 to 23 only: the key line is left out because the bar has been drawn over it and is
    // wiped below.
    std::vector<std::string> last_page;
    for (int row = 0; row < KEY_ROW; ++row) last_page.push_back(headless_screen_row(row));

    press({KEYWORD_HOME});
    ASSERT_EQ(line_number, 1u);
    // Lines added in the middle meanwhile: a new search would count them,
    // the saved page does not.
    {
        // Opened for reading and writing, so the file is not cut. The 1000 line feeds overwrite
        // bytes in place and the length stays the same, which keeps the saved block position
        // within the file.
        std::fstream out(host("LARGE.TXT"), std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(50000);
        out << std::string(1000, '\n');
    }
    // Wipes the first search's bar, so that a bar found afterwards could only come from the second
    // End.
    uint8_t* key_row = video_memory(COLOR_TEXT_SEGMENT) + KEY_ROW * SCREEN_ROW_BYTES;
    for (int col = 25; col < SCREEN_COLS; ++col) key_row[col * 2] = ' ';
    press({KEYWORD_END});
    EXPECT_EQ(bar_on_key_line(), -1);
    EXPECT_FALSE(popup_table[progress_popup].shown);
    EXPECT_EQ(line_number, lines.size() - 22);
    EXPECT_EQ(buffer_pos, end_buffer_pos);
    for (int row = 0; row < KEY_ROW; ++row) EXPECT_EQ(headless_screen_row(row), last_page[row]) << "row " << row;
    close_viewer();
    EXPECT_EQ(end_known, 0);
}

// Esc typed while End searches stops it with the page it reached; keys
// typed before it wait for End's end, as End reads no key.
TEST_F(ViewerScreenTest, EscStopsEndWhereItHasGot) {
    // Large enough for End to load at least 20 blocks, since it looks at the keyboard once after
    // each load.
    const std::string file = mixed_file(400000);
    const std::vector<std::string> lines = display_lines(file);
    const std::string path = write("LARGE.TXT", file);
    const struct {
        const char* what;
        std::vector<uint16_t> typed;  // at the 20th look at the keyboard
        bool stopped;
    } cases[] = {
        {"Esc", {KEYWORD_ESC}, true},
        {"Down, then Esc: Down waits, and End goes on to the last page", {KEYWORD_DOWN, KEYWORD_ESC}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
        int looks = 0;
        headless_before_key([&](bool is_poll) {
            // Only looks at the keyboard count, not reads. The comparison with exactly 20 makes
            // the keys arrive once, in the middle of the search.
            if (is_poll && ++looks == 20) {
                for (uint16_t key : c.typed) headless_push_key(key);
            }
        });
        headless_push_key(KEYWORD_END);
        viewer_key_loop();  // Esc leaves the viewer: it was the last key
        // The hook refers to looks and c, which end with this pass of the loop, so it has to be
        // removed before then.
        headless_before_key(nullptr);
        EXPECT_GE(looks, 20) << "the keyboard was looked at while End searched";
        EXPECT_FALSE(popup_table[progress_popup].shown);
        if (c.stopped) {
            EXPECT_EQ(end_known, 0) << "the last page is still unknown";
            EXPECT_LT(buffer_pos + buffer_len, view_length) << "not read to the end";
            EXPECT_GT(line_number, 1u);
            EXPECT_TRUE(text_rows_show(lines, line_number)) << "the page it reached";
        } else {
            EXPECT_EQ(end_known, 1);
            // The waiting Down is served once End has finished, which puts the top one line below
            // that of the last page.
            EXPECT_EQ(line_number, lines.size() - 22 + 1) << "the last page, then Down";
        }
        EXPECT_EQ(headless_keys_left(), 0);
        close_viewer();
    }
}

TEST_F(ViewerScreenTest, TheProgressBarMeasuresOffsetsBeyond2GiB) {
    ASSERT_NO_FATAL_FAILURE(progress_box_over_key_line());
    // 3 GiB is 3221225472, more than a signed 32-bit offset can hold.
    constexpr int64_t hole = int64_t{3} << 30;  // sparse; a multiple of 6144
    const std::string text = mixed_file(200000);
    {
        std::ofstream out(host("HUGE.DAT"), std::ios::binary);
        // The line feed is the hole's last byte, so the text begins at offset hole itself and on a
        // new line.
        out.seekp(hole - 1);
        out << "\n" << text;
    }
    ASSERT_EQ(open_viewer("C:\\HUGE.DAT"), VIEW_DONE);
    EXPECT_EQ(view_length, hole + static_cast<int64_t>(text.size()));
    // Paged down to where the text begins.
    load_block(hole);
    // Lines are counted from the start of the text, so the expected numbers come from
    // display_lines(text) alone and the hole's lines need not be read.
    top_line = 0;
    line_number = 1;
    press({KEYWORD_END});
    const std::vector<std::string> lines = display_lines(text);
    EXPECT_EQ(line_number, lines.size() - 22);
    EXPECT_TRUE(text_rows_show(lines, lines.size() - 22));
    // The text is tiny beside the hole, so buffer_pos * 30 / view_length is just under 30 and
    // rounds down to 29. The product is far beyond 32 bits.
    EXPECT_EQ(bar_on_key_line(), 29);
    close_viewer();
}

TEST_F(ViewerScreenTest, PgDnNearTheEndStopsWithTheLastLineOnTop) {
    const std::string file = numbered_lines(30);
    const std::vector<std::string> lines = display_lines(file);
    const std::string path = write("NEAREND.TXT", file);
    ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
    press({KEYWORD_PGDN});
    EXPECT_EQ(line_number, 24u);
    EXPECT_TRUE(text_rows_show(lines, 24));
    press({KEYWORD_PGDN});
    EXPECT_EQ(line_number, 30u);
    EXPECT_EQ(text_row(0), padded("line 30"));
    for (int r = 1; r < TEXT_ROWS; ++r) EXPECT_EQ(text_row(r), padded("")) << "row " << r;
    // At the end both keys do nothing, and without the beep that an unknown key gets.
    press({KEYWORD_PGDN, KEYWORD_DOWN});
    EXPECT_EQ(line_number, 30u);
    EXPECT_EQ(headless_tones().size(), 1u);
    close_viewer();
}

TEST_F(ViewerScreenTest, PagingThroughSeveralBlocksCountsDisplayLines) {
    const std::string file = mixed_file(200000);
    const std::vector<std::string> lines = display_lines(file);
    const std::string path = write("PAGES.TXT", file);
    ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
    size_t expected = 1;
    while (expected < lines.size()) {
        press({KEYWORD_PGDN});
        // The last step down is cut short at the last line, which is then alone at the top.
        expected = std::min(expected + 23, lines.size());
        ASSERT_EQ(line_number, expected);
        ASSERT_TRUE(text_rows_show(lines, expected));
    }
    while (expected > 1) {
        press({KEYWORD_CTRL_PGUP});
        // 22 lines up against 23 down, so the way back meets other top lines, and with them other
        // places to load blocks, than the way down did.
        expected = expected > 22 ? expected - 22 : 1;
        ASSERT_EQ(line_number, expected);
        ASSERT_TRUE(text_rows_show(lines, expected));
    }
    close_viewer();
}

// ---- The cursor through the BIOS ---------------------------------------------------

TEST_F(ViewerScreenTest, CursorShapeReadsAndSetsTheVideoBIOSShape) {
    CursorShape set{1, 0x06, 0x07};
    cursor_shape(&set);
    // Mode 0 asks for a read. The zeros in the record make sure that 6 and 7 come from the BIOS.
    CursorShape read{0, 0, 0};
    cursor_shape(&read);
    EXPECT_EQ(read.start_line, 0x06);
    EXPECT_EQ(read.end_line, 0x07);
    EXPECT_TRUE(headless_cursor_visible());
    CursorShape hidden{1, 0x20, 0x20};
    cursor_shape(&hidden);
    EXPECT_FALSE(headless_cursor_visible());
}

}  // namespace
}  // namespace viewer_test
