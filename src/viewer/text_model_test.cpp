/*
 * Checks how a block of a file splits into display lines, how those lines are drawn, and how moves
 * by one line carry the block along the file. The model keeps its state in globals, so a test
 * opens a file and then reads or sets buffer_pos, top_line, left_col and the rest directly.
 * Table-driven tests close one case's file before opening the next. The walks compare the page
 * with a list worked out from the whole file's bytes, so the blocks must agree on where lines
 * begin. The last tests cover a shrinking file, a dead handle and offsets beyond 2 GiB.
 */
#include "viewer/text_model.h"

#include <cstdio>

#include "viewer/viewer_test_support.h"

namespace viewer_test {
namespace {

class TextModelTest : public ViewerTest {};

// count must not be negative: the cast to size_t would turn -1 into a huge length.
std::string chars(char c, int count) { return std::string(static_cast<size_t>(count), c); }

std::vector<std::string> empty_lines(int count) { return std::vector<std::string>(static_cast<size_t>(count), ""); }

std::vector<std::string> joined(std::vector<std::string> first, const std::string& last) {
    first.push_back(last);
    return first;
}

// ---- The table of display lines ---------------------------------------------

TEST_F(TextModelTest, TheFirstBlockSplitsIntoDisplayLines) {
    // Cuts fall at multiples of 256 in the block, not 256 bytes after the line's start. With 999
    // line ends and then 600 bytes, the last entry starts at 999; at p = 1255 it is 256 bytes long
    // and is cut at 1255 / 256 * 256 = 1024. That leaves 25 bytes in entry 1000 and a buffer_len
    // of 1024.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
        // Less than what was read when the table fills up: of 1500 line ends the read delivers
        // all, but 1000 entries use only 1000 bytes, and at_eof goes back to 0.
        uint16_t buffer_len;  // bytes the table covers
        int16_t at_eof;
    };
    const std::string hundred = chars('a', 99) + "\n";
    // 20000 bytes, more than one block. 122 lines take 12200 of the 12288 bytes; the 88 bytes left
    // over have no line end and get no entry, yet buffer_len still counts them.
    const std::string full_block = repeated(hundred, 200);
    // clang-format off
    const Case cases[] = {
        {"one line without a line end", "hello", {"hello"}, 5, 1},
        {"CR LF at the end gives a last empty line", "ab\r\ncd\r\n", {"ab", "cd", ""}, 8, 1},
        {"256 bytes from offset 256, then a line end", chars('y', 255) + "\n" + chars('x', 256) + "\nz",
         {chars('y', 255), chars('x', 256), "", "z"}, 514, 1},
        {"300 bytes from offset 10", "123456789\n" + chars('q', 300) + "\nend",
         {"123456789", chars('q', 246), chars('q', 54), "end"}, 314, 1},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}, 4, 1},
        {"CR alone ends a line", "a\rb\r", {"a", "b", ""}, 4, 1},
        {"a long line from offset 0 is cut every 256 bytes", chars('x', 600), {chars('x', 256), chars('x', 256), chars('x', 88)},
         600, 1},
        {"1000 lines end the block where the next line starts", chars('\n', 1500), empty_lines(1000), 1000, 0},
        {"the 1000th line may end at a cut", chars('\n', 999) + chars('x', 600), joined(empty_lines(999), chars('x', 25)),
         1024, 0},
        {"1000 line ends and nothing after: the block holds the end, no empty line after it", chars('\n', 1000),
         empty_lines(1000), 1000, 1},
        {"a full block leaves its unfinished last line out", full_block,
         std::vector<std::string>(122, chars('a', 99)), VIEW_BLOCK_BYTES, 0},
        {"a CR at the block's last byte ends a line; its LF waits for the next block",
         repeated(chars('b', 99) + "\n", 122) + chars('c', 87) + "\r\ntail",
         joined(std::vector<std::string>(122, chars('b', 99)), chars('c', 87)), VIEW_BLOCK_BYTES, 0},
    };
    // clang-format on
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_text("CASE" + std::to_string(n++), c.bytes);
        EXPECT_EQ(buffer_pos, 0);
        EXPECT_EQ(table_texts(), c.lines);
        EXPECT_EQ(line_count, static_cast<int16_t>(c.lines.size()));
        EXPECT_EQ(buffer_len, c.buffer_len);
        EXPECT_EQ(at_eof, c.at_eof);
        close_text();
    }
}

TEST_F(TextModelTest, FindLineGivesTheLineHoldingAnOffset) {
    open_text("FIND", "ab\ncd\r\n\nef");  // lines start at 0, 3, 7 and 8
    const struct {
        int32_t offset;
        int16_t line;
    } cases[] = {{-5, -1}, {0, 0}, {1, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 3}, {9, 3}};
    for (const auto& c : cases) EXPECT_EQ(find_line(c.offset), c.line) << "offset " << c.offset;
}

// ---- Drawing ------------------------------------------------------------------

TEST_F(TextModelTest, DrawingExpandsTabsAndStripsBit8AsSet) {
    // NONE sets the TABS_NOT_EXPANDED flag as well as the width; drawing goes by the flag and then
    // ignores the width.
    enum Tabs { WIDTH_8, WIDTH_4, NONE };
    struct Case {
        const char* what;
        std::string line;
        Tabs tabs;
        // The bit is removed before the tab test, so 0x89 becomes 0x09 and moves to the next tab
        // stop. 0xE9 becomes 0x69, the letter i.
        bool strip_bit_8;
        // Counts bytes of the line without expansion, but columns after expansion otherwise.
        int16_t left;
        std::string row;  // the top text row, before its blanks
    };
    // 254 tabs of 8 columns reach 2032, which is screen column 65 when the left column is 1967.
    // The line has 255 bytes; one more would reach the cut at 256 and break the single entry that
    // the loop below requires.
    const std::string tabs_then_z = chars('\t', 254) + "Z";  // Z in column 2032
    std::string digits;
    for (int i = 0; i < 230; ++i) digits += static_cast<char>('0' + i % 10);
    // clang-format off
    const Case cases[] = {
        {"tab width 8", "A\tB", WIDTH_8, false, 0, "A       B"},
        {"tab width 4", "A\tB", WIDTH_4, false, 0, "A   B"},
        {"no expansion shows the tab byte", "A\tB", NONE, false, 0, "A\tB"},
        {"a tab from a tab stop goes to the next one", "\t\tX", WIDTH_8, false, 0, chars(' ', 16) + "X"},
        {"a tab from column 4 at width 4", "abcd\te", WIDTH_4, false, 0, "abcd    e"},
        {"0xE9 shown whole", "caf\xE9", WIDTH_8, false, 0, "caf\xE9"},
        {"0xE9 without bit 8", "caf\xE9", WIDTH_8, true, 0, "cafi"},
        {"0x89 without bit 8 is a tab", "A\x89" "B", WIDTH_8, true, 0, "A       B"},
        {"0xC1 without bit 8", "\xC1", NONE, true, 0, "A"},
        {"expanded columns are counted before the left column", "\tABC", WIDTH_8, false, 9, "BC"},
        {"no expansion from byte 2", "abcdef", NONE, false, 2, "cdef"},
        {"no expansion: a line of left_col bytes is blank", "abcdef", NONE, false, 6, ""},
        {"a row shows 80 bytes of a longer line", digits, WIDTH_8, false, 0, digits.substr(0, 80)},
        {"the end of a long line", digits, NONE, false, 200, digits.substr(200)},
        {"tabs reach beyond column 2000", tabs_then_z, WIDTH_8, false, LEFT_COL_LIMIT, chars(' ', 2032 - LEFT_COL_LIMIT) + "Z"},
    };
    // clang-format on
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_text("DRAW" + std::to_string(n++), c.line);
        ASSERT_EQ(line_count, 1);
        // SHOW_BIT_8 works the other way round from strip_bit_8: the bit must be clear for bytes
        // to lose their top bit.
        view_flags = static_cast<uint16_t>((c.strip_bit_8 ? 0 : SHOW_BIT_8) | (c.tabs == NONE ? TABS_NOT_EXPANDED : 0));
        set_tab_width(c.tabs == WIDTH_8 ? 8 : c.tabs == WIDTH_4 ? 4 : NO_TAB_EXPANSION);
        draw_text(c.left, 0);
        EXPECT_EQ(text_row(0), padded(c.row));
        // The table has one entry, so the rows below it find no line and must be overwritten with
        // blanks.
        for (int r = 1; r < TEXT_ROWS; ++r) EXPECT_EQ(text_row(r), padded("")) << "row " << r;
        close_text();
    }
}

TEST_F(TextModelTest, DrawingFillsTheTextRowsInYellowOnBlueAndNothingElse) {
    open_text("ROWS", "first\nsecond\nthird");
    // Screen rows 0 and 24 lie just outside the 23 text rows, so a drawing loop that is off by one
    // row would change one of them.
    const std::string status_before = headless_screen_row(0);
    const std::string keys_before = headless_screen_row(24);
    draw_text(0, 1);
    EXPECT_EQ(text_row(0), padded("second"));
    EXPECT_EQ(text_row(1), padded("third"));
    EXPECT_EQ(text_row(2), padded(""));
    // These are screen rows, counted from 1 for the top text row, while text_row counts from 0.
    for (int row = 1; row <= TEXT_ROWS; ++row) {
        for (int col = 0; col < TEXT_COLS; ++col)
            ASSERT_EQ(headless_screen_attr(row, col), TEXT_ATTR) << row << "," << col;
    }
    EXPECT_EQ(headless_screen_row(0), status_before);
    EXPECT_EQ(headless_screen_row(24), keys_before);
}

TEST_F(TextModelTest, TheLeftColumnStopsAt1967AndPastEveryLineTheTextIsBlank) {
    // 255 characters keep each line below the cut length and far short of column 1967, so the
    // drawing at the limit has nothing to show.
    open_text("WIDE", repeated(chars('w', 255) + "\n", 30));
    EXPECT_EQ(column_left(), 0);
    EXPECT_EQ(left_col, 0);
    int moves = 0;
    while (column_right() == 1) ++moves;
    EXPECT_EQ(moves, LEFT_COL_LIMIT);
    EXPECT_EQ(left_col, LEFT_COL_LIMIT);
    EXPECT_EQ(column_right(), 0);
    EXPECT_EQ(left_col, LEFT_COL_LIMIT);
    draw_text(left_col, top_line);
    for (int r = 0; r < TEXT_ROWS; ++r) EXPECT_EQ(text_row(r), padded("")) << "row " << r;
    EXPECT_EQ(column_left(), 1);
    EXPECT_EQ(left_col, LEFT_COL_LIMIT - 1);
    column_to_first();
    EXPECT_EQ(left_col, 0);
}

// ---- Moving through files of several blocks ----------------------------------

// Line ends that straddle the block boundaries: CR LF at 6143/6144 and at
// 12287/12288, LF CR at 18431/18432, CR LF at 24575/24576.
std::string line_ends_astride_boundaries() {
    std::string file;
    int n = 0;
    const struct {
        size_t boundary;
        const char* end;
    } boundaries[] = {{6144, "\r\n"}, {12288, "\r\n"}, {18432, "\n\r"}, {24576, "\r\n"}};
    for (const auto& b : boundaries) {
        // Fills up to the byte before the boundary, so that the first byte of the line end lands
        // there. For 6144, 102 fillers give 6120 bytes and 23 c's bring it to 6143; the CR is then
        // byte 6143 and the LF byte 6144.
        while (b.boundary - 1 - file.size() > 60) {
            // 59 characters and the LF, plus the closing zero. The running number makes the
            // fillers differ, so a skipped one is noticed.
            char filler[61];
            std::snprintf(filler, sizeof filler, "%-59d\n", n++);
            file += filler;
        }
        file += chars('c', static_cast<int>(b.boundary - 1 - file.size())) + b.end;
    }
    return file + "tail";
}

// Lines of two characters and a line end: 1000 of them end long before the
// middle of a block.
std::string three_byte_lines(int count) {
    static const char symbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string file;
    // A fixed seed gives the same file on every run; the unsigned arithmetic wraps by definition.
    uint32_t seed = 99;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        file += symbols[(seed >> 16) % 36];
        file += symbols[(seed >> 20) % 36];
        file += '\n';
    }
    return file;
}

std::string one_long_line() {
    std::string line;
    // The letter changes every 256 bytes and repeats only after 26 * 256 = 6656, so text from half
    // a block (6144) away shows other letters. "head" and its LF shift the letters by 5 bytes
    // against the cuts.
    for (int i = 0; i < 30000; ++i) line += static_cast<char>('A' + (i / 256) % 26);
    return "head\n" + line + "\nafter\nthe end";
}

TEST_F(TextModelTest, MovingDownAndUpShowsEveryLineOfTheFileInOrder) {
    struct Case {
        const char* what;
        std::string bytes;
        int64_t block_steps;  // every buffer_pos is a multiple of this
        // The first block's 1000th line ends where the file does: the block
        // holds the end, and no empty line follows it.
        bool table_full_at_the_end = false;
    };
    const Case cases[] = {
        {"mixed lines over several blocks", mixed_file(70000), VIEW_BLOCK_STEP},
        {"line ends astride the block boundaries", line_ends_astride_boundaries(), VIEW_BLOCK_STEP},
        {"a line longer than a block", one_long_line(), VIEW_BLOCK_STEP},
        {"10,000 empty lines", chars('\n', 10000), LINE_PIECE_BYTES},
        {"3-byte lines", three_byte_lines(9000), LINE_PIECE_BYTES},
        {"1000 line ends: the block holds the end", chars('\n', 1000), LINE_PIECE_BYTES, true},
        {"long lines after a crowd of short ones", chars('\n', 1200) + mixed_file(30000), LINE_PIECE_BYTES},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_text("WALK" + std::to_string(n++), c.bytes);
        std::vector<std::string> lines = display_lines(c.bytes);
        // Removes the empty line that would otherwise follow the last line end: 1001 expected
        // lines become 1000.
        if (c.table_full_at_the_end) lines.pop_back();
        // A fatal failure inside a helper only leaves that helper; the wrapper ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(expect_page(lines));
        size_t downs = 0;
        int reloads = 0;
        for (int16_t moved; (moved = line_down()) != MOVE_NONE;) {
            // Bounds the loop should the moves never report the end; the exact number is checked
            // after it.
            ASSERT_LT(downs++, lines.size()) << "moving down never ends";
            reloads += moved == MOVE_RELOADED ? 1 : 0;
            ASSERT_EQ(buffer_pos % c.block_steps, 0) << "line " << line_number;
            ASSERT_NO_FATAL_FAILURE(expect_page(lines));
        }
        // The first line is on top before any move, so n lines take n - 1 moves.
        EXPECT_EQ(downs, lines.size() - 1);
        EXPECT_EQ(line_number, lines.size());
        EXPECT_EQ(entry_text(top_line), lines.back());
        // The file whose end fits the first block must be walked without a reload; the others must
        // need at least one.
        EXPECT_EQ(reloads > 0, !c.table_full_at_the_end);
        size_t ups = 0;
        while (line_up() != MOVE_NONE) {
            ASSERT_LT(ups++, lines.size()) << "moving up never ends";
            ASSERT_EQ(buffer_pos % c.block_steps, 0) << "line " << line_number;
            ASSERT_NO_FATAL_FAILURE(expect_page(lines));
        }
        EXPECT_EQ(ups, lines.size() - 1);
        EXPECT_EQ(line_number, 1u);
        EXPECT_EQ(buffer_pos, 0);
        close_text();
    }
}

TEST_F(TextModelTest, GoingToTheTopReadsTheFirstBlockAndKeepsTheColumn) {
    const std::string file = mixed_file(40000);
    open_text("TOP", file);
    for (int i = 0; i < 400; ++i) line_down();
    // Makes sure the 400 moves left the first block, or going back to it would prove nothing.
    ASSERT_GT(buffer_pos, 0);
    left_col = 17;
    go_to_top();
    EXPECT_EQ(buffer_pos, 0);
    EXPECT_EQ(top_line, 0);
    EXPECT_EQ(line_number, 1u);
    EXPECT_EQ(left_col, 17);
    expect_page(display_lines(file));
}

// ---- Reads that deliver less than asked ----------------------------------------

TEST_F(TextModelTest, AFileThatShrinksWhileViewedEndsWhereTheReadEnded) {
    const std::string file = mixed_file(40000);
    open_text("SHRINK", file);
    const std::vector<std::string> before = display_lines(file);
    while (buffer_pos == 0) {
        ASSERT_NE(line_down(), MOVE_NONE);
        ASSERT_NO_FATAL_FAILURE(expect_page(before));
    }
    ASSERT_EQ(buffer_pos, VIEW_BLOCK_STEP);
    // Beyond what the block now shows, so every line seen so far stays.
    constexpr size_t new_size = 20000;
    fs::resize_file(host("SHRINK"), new_size);
    const std::vector<std::string> after = display_lines(file.substr(0, new_size));
    while (line_down() != MOVE_NONE) {
        // The block at 6144 was read before the file shrank and reaches only to 18432, so it still
        // matches the old contents. Later blocks come from the shortened file.
        ASSERT_NO_FATAL_FAILURE(expect_page(buffer_pos == VIEW_BLOCK_STEP ? before : after));
        if (buffer_pos > VIEW_BLOCK_STEP) {
            // The block at 12288 gets 20000 - 12288 = 7712 bytes; the short read is what sets
            // at_eof.
            ASSERT_EQ(buffer_len, new_size - buffer_pos);
        }
    }
    EXPECT_EQ(at_eof, 1);
    EXPECT_EQ(line_number, after.size());
    EXPECT_EQ(entry_text(top_line), after.back());
    draw_text(0, top_line);
    for (int r = 1; r < TEXT_ROWS; ++r) EXPECT_EQ(text_row(r), padded("")) << "row " << r;
    while (line_up() != MOVE_NONE) ASSERT_NO_FATAL_FAILURE(expect_page(after));
    EXPECT_EQ(line_number, 1u);
}

TEST_F(TextModelTest, AFailingReadShowsNothingOfTheOldBlockAndTheMovesGoOn) {
    open_text("FAILS", mixed_file(40000));
    while (top_line + TEXT_ROWS < line_count) ASSERT_EQ(line_down(), MOVE_IN_BLOCK);
    // The handle dies under the viewer: every later seek and read fails.
    ASSERT_EQ(dos_close(view_handle), 0);
    // The failed seek still replaces the block: load_block records the new position with no bytes
    // and at_eof set, and the table gets one empty entry. The top line is clamped to it, and the
    // move counts as a reload.
    EXPECT_EQ(line_down(), MOVE_RELOADED);
    EXPECT_EQ(buffer_len, 0);
    EXPECT_EQ(at_eof, 1);
    ASSERT_EQ(line_count, 1);
    EXPECT_EQ(top_line, 0);
    draw_text(left_col, top_line);
    for (int r = 0; r < TEXT_ROWS; ++r) EXPECT_EQ(text_row(r), padded("")) << "row " << r;
    EXPECT_EQ(line_down(), MOVE_NONE);
    // buffer_pos is not 0 after the failure, so moving up tries earlier blocks; these fail too,
    // and clamping keeps top_line inside the table.
    EXPECT_NE(line_up(), MOVE_NONE);
    EXPECT_GE(top_line, 0);
    EXPECT_LT(top_line, line_count);
    go_to_top();
    EXPECT_EQ(buffer_len, 0);
    EXPECT_EQ(line_number, 1u);
    EXPECT_EQ(line_up(), MOVE_NONE);
    view_handle = -1;  // already closed
}

// ---- Files beyond 2 GiB ------------------------------------------------------------

TEST_F(TextModelTest, BlocksBeyond2GiBAreReadAtTheirOwnOffsets) {
    // The 64-bit literal matters, since 3 << 30 does not fit a 32-bit int.
    constexpr int64_t hole = int64_t{3} << 30;  // sparse: costs no disk; a multiple of 6144
    const std::string text = mixed_file(30000);
    {
        std::ofstream out(host("BIG"), std::ios::binary);
        // Seeking past the end and writing one LF leaves zero bytes before it, and the text begins
        // exactly at hole.
        out.seekp(hole - 1);
        out << "\n" << text;
    }
    ASSERT_EQ(static_cast<int64_t>(fs::file_size(host("BIG"))), hole + static_cast<int64_t>(text.size()));
    open_written("C:\\BIG");
    // The block that ends with the line end before the text, as if paged to it.
    load_block(hole - VIEW_BLOCK_STEP);
    ASSERT_EQ(buffer_pos, hole - VIEW_BLOCK_STEP);
    // The block starts half a block before the text, so the text's first line is the entry at
    // offset 6144.
    top_line = find_line(static_cast<int32_t>(VIEW_BLOCK_STEP));
    ASSERT_EQ(LineTable[top_line].start, VIEW_BLOCK_STEP);
    const std::vector<std::string> lines = display_lines(text);
    ASSERT_EQ(entry_text(top_line), lines[0]);
    // Set by hand to count from the text's first line, as the lines in the hole were not walked.
    line_number = 1;
    for (size_t k = 1; k < lines.size(); ++k) {
        ASSERT_NE(line_down(), MOVE_NONE) << "line " << k;
        ASSERT_EQ(entry_text(top_line), lines[k]) << "line " << k + 1;
    }
    EXPECT_EQ(line_down(), MOVE_NONE);
    EXPECT_GT(buffer_pos, hole);
    EXPECT_EQ(buffer_pos % VIEW_BLOCK_STEP, 0);
    // Stops at the text's first line, before the moves would enter the hole.
    for (size_t k = lines.size() - 1; k > 0; --k) {
        ASSERT_NE(line_up(), MOVE_NONE) << "line " << k + 1;
        ASSERT_EQ(entry_text(top_line), lines[k - 1]) << "line " << k;
    }
    EXPECT_EQ(line_number, 1u);
}

}  // namespace
}  // namespace viewer_test
