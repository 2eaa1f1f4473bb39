/*
 * Checks how the list window formats rows, scrolls paths, moves and draws its cursor bar, by
 * comparing returned strings, global state and the cells of a headless screen. The fixture fills
 * the file table, builds the index and writes DupList itself, so a test knows which file stands on
 * which line. After show_from_top has painted the first page, keys go through press or
 * press_right, which end by drawing the bar as the key loop would. State such as hscroll,
 * redraw_bar and marked_index is global, so tests set it through the writable names and the order
 * of calls matters.
 */
#include "ui/list_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/file_table_writes.h"
#include "core/list_state_writes.h"
#include "support/dos_stamp.h"
#include "support/program_fixture.h"
#include "support/screen_text.h"
#include "ui/keyboard.h"

namespace {

// list_window's row 0, column 0 on screen.
constexpr int LIST_SCREEN_ROW = 10;
constexpr int LIST_SCREEN_COL = 1;
constexpr uint8_t LIST_WINDOW_ATTR = 0x5E;  // its blank cells

// One file to be listed. The defaults make a valid entry, so a test names just the fields it is
// about; designated initializers must follow the order of the members.
struct Line {
    std::string name;
    std::string path = "C:\\LIST\\";  // the directory's path
    int64_t size = 1;
    uint16_t date = dos_date(1995, 6, 15);
    uint16_t time = dos_time(9, 30, 0);
    bool tagged = false;
};

std::string name_of_line(int k) {
    char name[13];
    std::snprintf(name, sizeof name, "L%02d.TXT", k % 100);
    return name;
}

// A directory path of exactly length characters whose characters differ
// from their neighbours, so a scrolled path shows where it starts.
std::string path_of_length(size_t length) {
    // Segments are at most 8 characters, the length of a DOS directory name. The symbols run on
    // from one segment to the next instead of starting again at A, so a path of 50 does not look
    // alike at two offsets.
    static const char symbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string path = "C:\\";
    size_t next = 0;
    while (path.size() < length) {
        size_t left = length - path.size();
        size_t segment = std::min<size_t>(8, left - 1);
        // A single character left over could only become a backslash after a backslash, an empty
        // directory name. For length 13, 10 are left after the root: a segment of 8 would leave 1,
        // so 7 are taken and the last 2 become one symbol and its backslash. Length 4 can't be
        // built this way and would end in two backslashes.
        if (left - segment - 1 == 1) segment -= 1;  // leave room for a whole segment
        for (size_t i = 0; i < segment; ++i) path += symbols[next++ % 36];
        path += '\\';
    }
    return path;
}

enum class Move { Up, Down, PgUp, PgDn, Home, End };

// Fixture for the tests here. It starts the screen anew for each test, but not for each case
// inside a test, so a test that loops over lists has to reset the table itself.
class ListWindow : public ::testing::Test {
protected:
    void SetUp() override { start_program_screen(); }

    // The list shows lines[k] on line k.
    void make_list(const std::vector<Line>& lines) {
        // FileIndex lists the newest file first, so add the last line first.
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            FindRecord found{};
            found.attrib = FA_ARCH;
            found.time = line->time;
            found.date = line->date;
            found.size = line->size;
            std::snprintf(found.name, sizeof found.name, "%s", line->name.c_str());
            add_file_entry(directory(line->path), &found.attrib, DosFileId{});
        }
        build_index();
        // The identity mapping works because the files were added in reverse: with three lines,
        // lines[0] was added last, is the newest and gets index 0. Adding them in order would turn
        // the list upside down.
        for (size_t k = 0; k < lines.size(); ++k) writable::DupList[k] = static_cast<int32_t>(k);
        writable::dup_count = static_cast<int32_t>(lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            // Tags come last because the entry is reached by its list line, which needs the index,
            // DupList and dup_count in place.
            if (lines[k].tagged) writable_listed_file(static_cast<int32_t>(k))->flags |= FLAG_TAGGED;
        }
    }
    void make_list(int count) { make_list(plain_lines(count)); }
    static std::vector<Line> plain_lines(int count) {
        std::vector<Line> lines(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) lines[static_cast<size_t>(k)].name = name_of_line(k);
        return lines;
    }

    // What the key loop does each time it starts, then its first bar.
    void show_from_top() {
        // The mark and the old cells go first, since a test may call this again after a longer
        // list or another bar position. Rows are then painted at rest up to the end of the list or
        // window, and the bar is drawn over them last.
        forget_mark();
        win_clear(list_window);
        for (int32_t k = 0; k < LIST_ROWS && k < dup_count; ++k) {
            win_puts_at(list_window, k, 0, SLOT_ROW_AT_REST, format_list_row(k));
        }
        list_window_start(1);
        draw_cursor_bar();
    }

    // A key of the key loop, and the next pass's bar.
    static int16_t press(Move move) {
        // Returns what the list function returned, 1 for a move and 0 for none in the cases below.
        // That same value goes to list_bar_changed before the bar is drawn, so on return the
        // screen already shows the row that was left and the row now under the bar.
        int16_t moved = 0;
        switch (move) {
        case Move::Up: moved = list_line_move(READ_KEY_UP); break;
        case Move::Down: moved = list_line_move(READ_KEY_DOWN); break;
        case Move::PgUp: moved = list_page_move(READ_KEY_PGUP); break;
        case Move::PgDn: moved = list_page_move(READ_KEY_PGDN); break;
        case Move::Home: moved = list_home(); break;
        case Move::End: moved = list_end(); break;
        }
        list_bar_changed(moved);
        draw_cursor_bar();
        return moved;
    }
    // Scrolls one character to the right. The bar stays on its row, so list_bar_changed is not
    // called here.
    static void press_right() {
        list_scroll_path(+1);
        draw_cursor_bar();
    }

    // Cuts the window's cells out of the full screen row, without the frame: window row 3 is
    // screen row 13, from column 1 on.
    static std::string screen_row(int row) {
        return headless_screen_row(LIST_SCREEN_ROW + row).substr(LIST_SCREEN_COL, LIST_ROW_WIDTH);
    }
    // Column 0 holds the tag mark, so the name takes columns 1 to 12; the path takes the 35
    // columns from 15 to 49.
    static std::string name_on_row(int row) { return screen_row(row).substr(1, 12); }
    static std::string path_on_row(int row) { return screen_row(row).substr(15, 35); }
    // The attribute of every cell of the row, or -1 when they differ.
    static int row_attr(int row) {
        // An attribute is a byte from 0 to 255, so -1 can't be mistaken for one. A bar painted
        // over just part of a row thus fails the comparison.
        uint8_t first = headless_screen_attr(LIST_SCREEN_ROW + row, LIST_SCREEN_COL);
        for (int col = 1; col < LIST_ROW_WIDTH; ++col) {
            if (headless_screen_attr(LIST_SCREEN_ROW + row, LIST_SCREEN_COL + col) != first) return -1;
        }
        return first;
    }

    // Entry number of each directory prefix already added. The numbers belong to the current
    // table, so this must be cleared whenever table_reset is called.
    std::map<std::string, int32_t> directories;
    int32_t directory(const std::string& path) {
        int32_t parent = 0;
        size_t from = 0;
        for (size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', from)) {
            std::string prefix = path.substr(0, end + 1);
            auto known = directories.find(prefix);
            if (known == directories.end()) {
                known = directories.emplace(prefix, add_dir_entry(parent, path.substr(from, end - from).c_str())).first;
            }
            parent = known->second;
            from = end + 1;
        }
        return parent;
    }
};

// ---- Row text ---------------------------------------------------------------------

TEST_F(ListWindow, RowHoldsTagNamePathSizeDateAndTimeInTheirColumns) {
    make_list({{.name = "README.TXT",
                .path = "C:\\DOCS\\",
                .size = 1234,
                .date = dos_date(2001, 2, 1),
                .time = dos_time(13, 7, 30),
                .tagged = true}});
    // The columns add up as 1 tag, 12 name, 2 blanks, 35 path, 1 blank, 10 size, 1 blank, 8 date,
    // 1 blank, 6 time and 1 blank, 78 in all. Seconds are not shown: 13:07:30 reads 01:07p.
    const std::string expected = std::string("\x10") + "README.TXT  " + "  " + "C:\\DOCS\\" + std::string(27, ' ') +
                                 " " + "      1234" + " " + "02-01-01" + " " + "01:07p" + " ";
    ASSERT_EQ(expected.size(), 78u);
    EXPECT_EQ(format_list_row(0), expected);
    show_from_top();
    EXPECT_EQ(screen_row(0), expected);
}

// The tagged cases break the literal after \x10 because a hex escape swallows the hex digits that
// follow it: written together with the A it would be read as \x10A, not as two characters.
TEST_F(ListWindow, TagMarkAndNamePadding) {
    struct Case {
        const char* name;
        bool tagged;
        const char* first_columns;  // columns 0 to 14
    };
    // clang-format off
    const Case cases[] = {
        {"A", false, " A             "},
        {"A", true, "\x10" "A             "},
        {"ABCDEFGH.TXT", true, "\x10" "ABCDEFGH.TXT  "},
        {"NOEXT", false, " NOEXT         "},
    };
    // clang-format on
    std::vector<Line> lines;
    for (const Case& c : cases) lines.push_back({.name = c.name, .tagged = c.tagged});
    make_list(lines);
    for (size_t k = 0; k < std::size(cases); ++k) {
        std::string row = format_list_row(static_cast<int32_t>(k));
        EXPECT_EQ(row.substr(0, 15), cases[k].first_columns) << k;
        EXPECT_EQ(row.size(), 78u) << k;
    }
}

// The hour loses 12 from 13 on, so noon stays 12 with a p, but midnight is 00 and not 12. The year
// shows its last two digits, so 2000 and 2100 both read 00; 2107 is the last year a DOS date can
// hold.
TEST_F(ListWindow, DateIsMonthDayYearAndTimeTwelveHour) {
    struct Case {
        uint16_t date, time;
        const char* shown_date;
        const char* shown_time;
    };
    const Case cases[] = {
        {dos_date(1995, 6, 15), dos_time(0, 5, 0), "06-15-95", "00:05a"},
        {dos_date(2001, 2, 1), dos_time(12, 30, 58), "02-01-01", "12:30p"},
        {dos_date(1999, 12, 31), dos_time(13, 7, 0), "12-31-99", "01:07p"},
        {dos_date(2000, 1, 1), dos_time(11, 59, 59), "01-01-00", "11:59a"},
        {dos_date(1980, 1, 1), dos_time(23, 59, 0), "01-01-80", "11:59p"},
        {dos_date(2099, 10, 9), dos_time(1, 0, 0), "10-09-99", "01:00a"},
        {dos_date(2100, 3, 4), dos_time(1, 0, 0), "03-04-00", "01:00a"},
        {dos_date(2107, 12, 31), dos_time(23, 59, 0), "12-31-07", "11:59p"},
    };
    std::vector<Line> lines;
    for (const Case& c : cases) lines.push_back({.name = "F.TXT", .date = c.date, .time = c.time});
    make_list(lines);
    for (size_t k = 0; k < std::size(cases); ++k) {
        std::string row = format_list_row(static_cast<int32_t>(k));
        // These 17 columns are the blank before the date, 8 of date, a blank, 6 of time and the
        // closing blank.
        EXPECT_EQ(row.substr(61, 17), std::string(" ") + cases[k].shown_date + " " + cases[k].shown_time + " ") << k;
    }
}

// Ten digits fit the column, so 9999999999 is the last size in bytes. Larger ones are divided by
// 1024 and cut, not rounded: 12345678901 gives 12056327K. The next unit comes when the figure no
// longer fits: 1 << 40 would be 1073741824K, eleven characters, so it shows as 1048576M.
TEST_F(ListWindow, SizeIsRightAlignedAndFromTenThousandMillionBytesInBinaryUnits) {
    struct Case {
        int64_t size;
        const char* shown;  // from column 51, with the blank before the date
    };
    const Case cases[] = {
        {0, "         0 "},
        {1234567890, "1234567890 "},
        {9999999999LL, "9999999999 "},
        {10000000000LL, "  9765625K "},
        {12345678901LL, " 12056327K "},
        {1LL << 40, "  1048576M "},
        {5LL << 40, "  5242880M "},
        {INT64_MAX, "  8388607T "},
    };
    std::vector<Line> lines;
    for (const Case& c : cases) lines.push_back({.name = "F.TXT", .size = c.size});
    make_list(lines);
    for (size_t k = 0; k < std::size(cases); ++k) {
        std::string row = format_list_row(static_cast<int32_t>(k));
        std::string shown = cases[k].shown;
        EXPECT_EQ(row.substr(50, shown.size() + 1), " " + shown) << k;
        EXPECT_EQ(row.size(), 78u) << k;
        EXPECT_EQ(row.substr(62, 8), "06-15-95") << k << ": the date stays in its columns";
    }
    show_from_top();
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(screen_row(static_cast<int>(k)), format_list_row(static_cast<int32_t>(k))) << k;
        // The cell just right of the 78 columns is the window's frame; a row one character too
        // long would overwrite it.
        EXPECT_EQ(headless_screen_char(LIST_SCREEN_ROW + static_cast<int>(k), LIST_SCREEN_COL + 78), 0xB3)
            << "frame untouched";
    }
}

// The offset is held to the path's length less one, even for a path that fits and is shown from
// its start. Length 20 with offset 30 shows from 0 but leaves 19; length 50 with offset 67 shows
// from 49 and leaves 49.
TEST_F(ListWindow, PathColumnScrollsOnlyLongPathsAndShortOnesLowerTheOffset) {
    struct Case {
        size_t length;
        int16_t hscroll;
        size_t shown_from;
        int16_t hscroll_after;
    };
    // clang-format off
    const Case cases[] = {
        {20, 0, 0, 0},   {20, 10, 0, 10}, {20, 30, 0, 19}, {35, 34, 0, 34}, {35, 40, 0, 34},
        {36, 1, 1, 1},   {50, 20, 20, 20}, {60, 0, 0, 0},  {50, 67, 49, 49}, {68, 67, 67, 67},
    };
    // clang-format on
    std::vector<Line> lines;
    for (const Case& c : cases) lines.push_back({.name = "F.TXT", .path = path_of_length(c.length)});
    make_list(lines);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        // Set anew for each case, because format_list_row itself may lower the global and the next
        // row would start from the lowered value.
        writable::hscroll = c.hscroll;
        std::string row = format_list_row(static_cast<int32_t>(k));
        EXPECT_EQ(row.substr(15, 35), padded(lines[k].path.substr(c.shown_from), 35))
            << "path of " << c.length << ", hscroll " << c.hscroll;
        EXPECT_EQ(hscroll, c.hscroll_after) << "path of " << c.length << ", hscroll " << c.hscroll;
        EXPECT_EQ(row.substr(50, 1), " ");
    }
}

// Rows are formatted from the top down and share one offset. The 10-character path on row 0 lowers
// it from 20 to 9, so the long path below starts at its tenth character.
TEST_F(ListWindow, AShortPathDrawnFirstLowersTheOffsetOfTheRowsAfterIt) {
    const std::string long_path = path_of_length(50);
    make_list({{.name = "SHORT", .path = path_of_length(10)}, {.name = "LONG", .path = long_path}});
    writable::hscroll = 20;
    list_redraw_page();
    EXPECT_EQ(hscroll, 9);
    EXPECT_EQ(path_on_row(1), padded(long_path.substr(9), 35));
}

// ---- Moves --------------------------------------------------------------------------

struct Step {
    Move move;
    int times;
    int16_t result;  // of the last press
    // Expected top_index and cursor_row after the last press; current_index must be their sum.
    int32_t top, row;
};
// The steps of a case run one after another on the same list, so each expectation depends on the
// steps before it.
struct MoveCase {
    const char* what;
    int entries;
    std::vector<Step> steps;
};

TEST_F(ListWindow, MovesKeepTheViewAndTheBarOnScreen) {
    using enum Move;
    // The window shows 14 rows, so the last possible top is the count less 14: 16 for thirty
    // entries. PgDn there goes from 0 to 14, then just to 16, then reports 0. Page moves change
    // the top and keep the bar's row; Up and Down scroll when the bar is already at the window's
    // edge.
    const MoveCase cases[] = {
        {"five entries",
         5,
         {{Down, 4, 1, 0, 4},
          {Down, 1, 0, 0, 4},
          {PgDn, 1, 0, 0, 4},
          {PgUp, 1, 0, 0, 4},
          {Home, 1, 1, 0, 0},
          {Home, 1, 0, 0, 0},
          {Up, 1, 0, 0, 0},
          {End, 1, 1, 0, 4},
          {End, 1, 0, 0, 4}}},
        {"fifteen entries",
         15,
         {{Down, 13, 1, 0, 13},
          {Down, 1, 1, 1, 13},
          {Down, 1, 0, 1, 13},
          {Up, 1, 1, 1, 12},
          {Up, 12, 1, 1, 0},
          {Up, 1, 1, 0, 0},
          {Up, 1, 0, 0, 0},
          {PgDn, 1, 1, 1, 0},
          {PgDn, 1, 0, 1, 0},
          {PgUp, 1, 1, 0, 0}}},
        {"twenty entries",
         20,
         {{End, 1, 1, 6, 13},
          {End, 1, 0, 6, 13},
          {Up, 13, 1, 6, 0},
          {End, 1, 1, 6, 13},
          {Up, 14, 1, 5, 0},
          {Down, 5, 1, 5, 5},
          {Home, 1, 1, 0, 0},
          {Down, 5, 1, 0, 5},
          {Home, 1, 1, 0, 0}}},
        {"thirty entries",
         30,
         {{PgDn, 1, 1, 14, 0},
          {PgDn, 1, 1, 16, 0},
          {PgDn, 1, 0, 16, 0},
          {Down, 13, 1, 16, 13},
          {Down, 1, 0, 16, 13},
          {PgUp, 1, 1, 2, 13},
          {PgUp, 1, 1, 0, 13},
          {PgUp, 1, 0, 0, 13},
          {End, 1, 1, 16, 13},
          {Home, 1, 1, 0, 0}}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        table_reset();
        // The reset table no longer has the directories remembered here; keeping them would give
        // new files parents that don't exist.
        directories.clear();
        make_list(c.entries);
        show_from_top();
        for (size_t s = 0; s < c.steps.size(); ++s) {
            const Step& step = c.steps[s];
            SCOPED_TRACE("step " + std::to_string(s));
            int16_t result = 0;
            for (int i = 0; i < step.times; ++i) result = press(step.move);
            EXPECT_EQ(result, step.result);
            EXPECT_EQ(top_index, step.top);
            EXPECT_EQ(cursor_row, step.row);
            EXPECT_EQ(current_index, step.top + step.row);
            // Each row is checked after each step, so a stale row, a second bar or leftovers below
            // a short list show up as well.
            for (int row = 0; row < LIST_ROWS; ++row) {
                int32_t k = top_index + row;
                if (k < c.entries) {
                    EXPECT_EQ(name_on_row(row), padded(name_of_line(k), 12)) << "row " << row;
                    EXPECT_EQ(row_attr(row), row == cursor_row ? 0x1E : 0x57) << "row " << row;
                } else {
                    EXPECT_EQ(screen_row(row), std::string(78, ' ')) << "row " << row;
                    EXPECT_EQ(row_attr(row), LIST_WINDOW_ATTR) << "row " << row;
                }
            }
        }
    }
}

TEST_F(ListWindow, AnEmptyListNeitherMovesNorDraws) {
    show_from_top();
    for (Move move : {Move::Up, Move::Down, Move::PgUp, Move::PgDn, Move::Home, Move::End}) {
        EXPECT_EQ(press(move), 0);
    }
    // Set by hand to show that draw_cursor_bar clears both requests on an empty list although it
    // has nothing to draw.
    writable::redraw_bar = 1;
    writable::rewrite_row = 1;
    draw_cursor_bar();
    list_redraw_page();
    EXPECT_EQ(redraw_bar, 0);
    EXPECT_EQ(rewrite_row, 0);
    EXPECT_EQ(top_index, 0);
    EXPECT_EQ(cursor_row, 0);
    for (int row = 0; row < LIST_ROWS; ++row) {
        EXPECT_EQ(screen_row(row), std::string(78, ' ')) << row;
        EXPECT_EQ(row_attr(row), LIST_WINDOW_ATTR) << row;
    }
}

// ---- The cursor bar -------------------------------------------------------------

TEST_F(ListWindow, TheBarRecoloursMiddleRowsAndRewritesEdgeRowsAndChangedText) {
    struct Case {
        int32_t row;
        int16_t redraw_bar, rewrite_row;
        bool drawn, rewritten;
    };
    const Case cases[] = {
        {0, 1, 0, true, true},  {5, 1, 0, true, false},  {5, 1, 1, true, true},
        {13, 1, 0, true, true}, {5, 0, 1, false, false}, {12, 1, 0, true, false},
    };
    make_list(20);
    const std::string stale(78, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " rewrite_row " + std::to_string(c.rewrite_row));
        show_from_top();
        // Text that format_list_row would not produce tells the two ways of drawing apart: if the
        // x's survive, the row was only recoloured.
        win_puts_at(list_window, c.row, 0, SLOT_ROW_AT_REST, stale.c_str());
        writable::cursor_row = c.row;
        writable::redraw_bar = c.redraw_bar;
        writable::rewrite_row = c.rewrite_row;
        draw_cursor_bar();
        // Holds for the case without a redraw too, so the index follows cursor_row whether or not
        // the bar is painted.
        EXPECT_EQ(current_index, c.row);
        EXPECT_EQ(row_attr(c.row), c.drawn ? 0x1E : 0x57);
        EXPECT_EQ(screen_row(c.row), c.rewritten ? std::string(format_list_row(c.row)) : stale);
        EXPECT_EQ(redraw_bar, 0);
        EXPECT_EQ(rewrite_row, c.drawn ? 0 : c.rewrite_row) << "cleared only with the bar drawn";
    }
}

// The values index both tables in ListColours::attribute, so their order must match the order of
// the bytes there.
enum Colour { REST, MARKED, BAR, BAR_ON_MARKED };

// Runs the colour tests once for each adapter, with the parameter true for mono. SetUp replaces
// the base version instead of calling it, so the screen is started once, with the right
// configuration.
class ListColours : public ListWindow, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        HeadlessConfig config;
        config.mono = GetParam();
        start_program_screen(config);
    }
    static int attribute(Colour colour) {
        static const uint8_t colour_bytes[] = {0x57, 0xDE, 0x1E, 0x9E};
        static const uint8_t mono_bytes[] = {0x57, 0xDF, 0x70, 0xF0};
        return (GetParam() ? mono_bytes : colour_bytes)[colour];
    }
};

// The mark stays on row 2 while the bar goes 0, 1, 2, 3, 2, 0, 4. Each case starts where the one
// before ended, so their order can't be changed.
TEST_P(ListColours, RowsShowRestMarkBarAndBarOnTheMark) {
    struct Case {
        const char* what;
        Move move;
        Colour rows[5];
    };
    const Case cases[] = {
        {"down", Move::Down, {REST, BAR, MARKED, REST, REST}},
        {"down onto the mark", Move::Down, {REST, REST, BAR_ON_MARKED, REST, REST}},
        {"down off the mark", Move::Down, {REST, REST, MARKED, BAR, REST}},
        {"up onto the mark", Move::Up, {REST, REST, BAR_ON_MARKED, REST, REST}},
        {"home", Move::Home, {BAR, REST, MARKED, REST, REST}},
        {"end", Move::End, {REST, REST, MARKED, REST, BAR}},
    };
    make_list(5);
    show_from_top();
    writable::marked_index = 2;
    list_redraw_page();
    // Without this request draw_cursor_bar would leave row 0 as the page redraw painted it.
    writable::redraw_bar = 1;
    draw_cursor_bar();
    const Colour first[] = {BAR, REST, MARKED, REST, REST};
    for (int row = 0; row < 5; ++row) EXPECT_EQ(row_attr(row), attribute(first[row])) << "start, row " << row;
    for (const Case& c : cases) {
        ASSERT_EQ(press(c.move), 1) << c.what;
        for (int row = 0; row < 5; ++row) EXPECT_EQ(row_attr(row), attribute(c.rows[row])) << c.what << ", row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, ListColours, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mono" : "Colour"; });

// ---- The path offset belongs to the cursor row -----------------------------------

TEST_F(ListWindow, MovingTheBarOffAScrolledPathShowsItFromItsStart) {
    const std::string long_path = path_of_length(50);
    std::vector<Line> lines = plain_lines(3);
    lines[1].path = long_path;
    make_list(lines);
    show_from_top();
    press(Move::Down);
    for (int i = 0; i < 20; ++i) press_right();
    EXPECT_EQ(hscroll, 20);
    EXPECT_EQ(path_on_row(1), padded(long_path.substr(20), 35)) << "from its 21st character";
    EXPECT_EQ(row_attr(1), 0x1E);

    // Leaving the row must do two things: set the offset back to 0 and write the row's text again,
    // since recolouring alone would leave the scrolled path standing.
    press(Move::Down);
    EXPECT_EQ(hscroll, 0);
    EXPECT_EQ(path_on_row(1), long_path.substr(0, 35));
    EXPECT_EQ(row_attr(1), 0x57);
    EXPECT_EQ(row_attr(2), 0x1E);

    press(Move::Up);
    // More presses than the path has characters: the offset stops at 49, where just the closing
    // backslash is left to show.
    for (int i = 0; i < 80; ++i) press_right();
    EXPECT_EQ(hscroll, 49) << "a 50-character path holds the offset below its length";
    EXPECT_EQ(path_on_row(1), padded("\\", 35));

    press(Move::Up);
    EXPECT_EQ(hscroll, 0);
    EXPECT_EQ(path_on_row(1), long_path.substr(0, 35));
    EXPECT_EQ(row_attr(1), 0x57);
    EXPECT_EQ(name_on_row(0), padded(name_of_line(0), 12));
    EXPECT_EQ(row_attr(0), 0x1E);
}

TEST_F(ListWindow, AfterAScrollTheLeftRowIsRewrittenWhereItMovedTo) {
    const std::string long_path = path_of_length(50);
    std::vector<Line> lines = plain_lines(15);
    lines[13].path = long_path;
    make_list(lines);
    show_from_top();
    for (int i = 0; i < 13; ++i) press(Move::Down);
    for (int i = 0; i < 5; ++i) press_right();
    ASSERT_EQ(path_on_row(13), padded(long_path.substr(5), 35));

    ASSERT_EQ(press(Move::Down), 1);
    EXPECT_EQ(top_index, 1);
    EXPECT_EQ(name_on_row(12), padded(name_of_line(13), 12));
    EXPECT_EQ(path_on_row(12), long_path.substr(0, 35));
    EXPECT_EQ(row_attr(12), 0x57);
    EXPECT_EQ(name_on_row(13), padded(name_of_line(14), 12));
    EXPECT_EQ(row_attr(13), 0x1E);
}

TEST_F(ListWindow, PageMovesKeepTheOffsetForLongPathsOnTheNewPage) {
    const std::string long_path = path_of_length(50);
    std::vector<Line> lines = plain_lines(30);
    lines[20].path = long_path;
    make_list(lines);
    show_from_top();
    for (int i = 0; i < 5; ++i) press_right();
    ASSERT_EQ(press(Move::PgDn), 1);
    EXPECT_EQ(hscroll, 5);
    EXPECT_EQ(path_on_row(20 - 14), padded(long_path.substr(5), 35));
    EXPECT_EQ(path_on_row(0), padded("C:\\LIST\\", 35)) << "short paths from their start";
}

}  // namespace
