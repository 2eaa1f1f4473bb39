/*
 * Checks the bytes that write_list_header and write_list_entries send through a text stream. A
 * test sets the clock, the mode or a made-up duplicate list, lets written_list write C:\LIST.OUT
 * and read it back, and compares the whole file with text built by expected_header and entry_line.
 * That text is put together apart from the writers, so a change of layout has to be made in the
 * fixture too. The last test opens its own stream, because there the disk has to start failing
 * between the open and the writes.
 */
#include "output/list_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/output_state_writes.h"
#include "output/list_fixture.h"

namespace {

using namespace listtest;

class ListFile : public ListTest {
protected:
    // The header and the entries through a text stream, as the dialog
    // writes a new file, read back byte for byte.
    std::string written_list() {
        FILE* stream = dos_fopen("C:\\LIST.OUT", "wt");
        // EXPECT and a plain return stand in for ASSERT, whose bare return does not compile in a
        // function that gives back a string.
        EXPECT_NE(stream, nullptr);
        if (stream == nullptr) return "";
        EXPECT_TRUE(write_list_header(stream));
        EXPECT_TRUE(write_list_entries(stream));
        // The close comes before the read: until then part of the text may still sit in the
        // stream's buffer.
        EXPECT_EQ(std::fclose(stream), 0);
        return read_host_file(host("LIST.OUT"));
    }
};

TEST_F(ListFile, HeaderTellsThePathTheClockAndTheMode) {
    struct Case {
        std::time_t clock;
        int16_t mode;
        const char* path;
        const char* date;  // as the creation line shows it
        const char* time;
        const char* sentence;
    };
    // clang-format off
    const Case cases[] = {
        {local_time(1990, 3, 5, 14, 7, 28), MODE_NAME, "KOZLIST.LOG", "3/5/1990", "14:07:28", names_sentence},
        {local_time(2001, 1, 2, 9, 5, 3), MODE_ALIAS, "C:\\OUT\\DUPES.LST", "1/2/2001", "09:05:03",
         alias_sentence},
        {local_time(1999, 12, 31, 0, 0, 0), MODE_NAME, "D:X", "12/31/1999", "00:00:00", names_sentence},
    };
    // clang-format on
    // No list: the file is the header alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        headless_set_clock(c.clock);
        writable::ScanMode = c.mode;
        // Here the path is only text for the creation line. The bytes go to C:\LIST.OUT whatever
        // it says, and "wt" empties that file first, so nothing of the case before is left.
        std::strcpy(writable::list_file_path, c.path);
        EXPECT_EQ(written_list(), expected_header(c.path, c.date, c.time, c.sentence));
    }
}

// Dates and times are shown as their bits say, with no check of the range: the date 15 << 5 is
// month 15, day 0, and shows as 15-00-1980, and a seconds field of 31 counts steps of two seconds
// and shows as 62. Names and paths are padded or cut to their columns, but a size or group too
// wide for its column keeps its digits and makes the line longer.
TEST_F(ListFile, EntryLinesKeepTheirColumnsWhateverTheFieldsHold) {
    struct Case {
        Listed listed;
        std::string line;
    };
    // 73 characters, of which the first 64 end with GOLF67\, so the cut at 66 leaves just HO of
    // the last name. dir_66 is the edge case that fills the column and loses nothing.
    const std::string long_dir = "C:\\ALPHA123\\BRAVO456\\CHARLIE7\\DELTA890\\ECHO1234\\FOXTROT5\\GOLF67\\HOTEL678\\";
    const std::string dir_66 = "C:\\ALPHA123\\BRAVO456\\CHARLIE7\\DELTA890\\ECHO1234\\FOXTROT5\\GOLF6789\\";
    ASSERT_EQ(long_dir.substr(64),
              "HO"
              "TEL678\\")
        << "cut inside a name";
    ASSERT_EQ(dir_66.size(), 66u);
    // clang-format off
    const std::vector<Case> cases = {
        {{.name = "COMMAND.COM", .dir = "C:\\DOS\\", .size = 47845, .date = dos_date(1991, 4, 9),
          .time = dos_time(5, 0, 0)},
         entry_line("COMMAND.COM", "C:\\DOS\\", " 4-09-1991", "05:00:00", "     47845", "    1")},
        {{.name = "A", .dir = "C:\\", .size = 0},
         entry_line("A", "C:\\", " 6-15-1995", "09:30:00", "         0", "    1")},
        {{.name = "ABCDEFGH.TXT", .dir = long_dir, .group = 2},
         entry_line("ABCDEFGH.TXT", long_dir.substr(0, 66), " 6-15-1995", "09:30:00", "      1234", "    2")},
        {{.name = "EXACT.TXT", .dir = dir_66, .group = 2},
         entry_line("EXACT.TXT", dir_66, " 6-15-1995", "09:30:00", "      1234", "    2")},
        {{.name = "ZERO", .group = 3, .date = 0, .time = 0},
         entry_line("ZERO", "C:\\DOCS\\", " 0-00-1980", "00:00:00", "      1234", "    3")},
        {{.name = "ODD", .group = 3, .date = dos_date(2107, 12, 31), .time = 23 << 11 | 59 << 5 | 31},
         entry_line("ODD", "C:\\DOCS\\", "12-31-2107", "23:59:62", "      1234", "    3")},
        {{.name = "MONTH15", .group = 9999, .date = 15 << 5},
         entry_line("MONTH15", "C:\\DOCS\\", "15-00-1980", "09:30:00", "      1234", " 9999")},
        {{.name = "NINE.BIN", .group = 10000, .size = 999999999},
         entry_line("NINE.BIN", "C:\\DOCS\\", " 6-15-1995", "09:30:00", " 999999999", " 10000")},
        {{.name = "TEN.BIN", .group = 123456, .size = 1234567890},
         entry_line("TEN.BIN", "C:\\DOCS\\", " 6-15-1995", "09:30:00", " 1234567890", " 123456")},
        {{.name = "HUGE.BIN", .group = 123456, .size = 123456789012LL},
         entry_line("HUGE.BIN", "C:\\DOCS\\", " 6-15-1995", "09:30:00", " 123456789012", " 123456")},
    };
    // clang-format on
    std::vector<Listed> lines;
    std::string expected = expected_header("KOZLIST.LOG", "3/5/1990", "14:07:28", names_sentence);
    for (const Case& c : cases) {
        lines.push_back(c.listed);
        expected += c.line;
    }
    // The widths the expected lines are built to.
    ASSERT_EQ(cases[0].line.size(), 122u + 2);
    // The size takes 11 characters instead of 10 and the group 7 instead of 5, hence 1 and 2 more
    // than 122; the last 2 are CR and LF.
    ASSERT_EQ(cases[8].line.size(), 122u + 1 + 2 + 2) << "ten digits and a six-digit group widen the line";
    make_list(lines);

    EXPECT_EQ(written_list(), expected);
}

// A list by name goes from directory to directory in no order, through
// more directories than are kept at hand, parents and children mixed.
TEST_F(ListFile, EachLineShowsItsOwnDirectoryWhateverCameBefore) {
    std::vector<std::string> dirs;
    for (int top = 0; top < 40; ++top) {
        std::string path = "C:\\T" + std::to_string(top) + "\\";
        dirs.push_back(path);
        // path grows in place, so each pass adds a child of the directory before it: 40 tops with
        // 8 levels each make 360 directories. Names repeat under different parents (L7 is the
        // first level of T7 and the second of T0), so a line with the right name below the wrong
        // parent still fails.
        for (int depth = 0; depth < 8; ++depth) dirs.push_back(path += "L" + std::to_string(depth * 7 + top) + "\\");
    }
    std::vector<Listed> lines;
    std::string expected = expected_header("KOZLIST.LOG", "3/5/1990", "14:07:28", names_sentence);
    for (size_t i = 0; i < 3 * dirs.size(); ++i) {
        // 97 has no factor in common with 360, so 360 steps visit each directory once before any
        // comes again: 0, 97, 194, 291, 28 and so on.
        const std::string& dir = dirs[(i * 97) % dirs.size()];  // each three times, scattered
        lines.push_back({.name = "F.TXT", .dir = dir});
        expected += entry_line("F.TXT", dir.substr(0, 66), " 6-15-1995", "09:30:00", "      1234", "    1");
    }
    make_list(lines);
    EXPECT_EQ(written_list(), expected);
}

TEST_F(ListFile, ModeSentenceFollowsTheModeAtTheTimeOfWriting) {
    make_list({{.name = "A.TXT"}, {.name = "A.TXT", .dir = "C:\\OLD\\"}});
    const std::string lines = entry_line("A.TXT", "C:\\DOCS\\", " 6-15-1995", "09:30:00", "      1234", "    1") +
                              entry_line("A.TXT", "C:\\OLD\\", " 6-15-1995", "09:30:00", "      1234", "    1");
    // Both calls write the same table; between them only the sentence may differ.
    EXPECT_EQ(written_list(), expected_header("KOZLIST.LOG", "3/5/1990", "14:07:28", names_sentence) + lines);
    writable::ScanMode = MODE_ALIAS;  // F4: the list stays, the mode changes
    EXPECT_EQ(written_list(), expected_header("KOZLIST.LOG", "3/5/1990", "14:07:28", alias_sentence) + lines);
}

TEST_F(ListFile, AFailedWriteIsReported) {
    // More lines than a stream buffers, so the writes themselves reach the disk.
    std::vector<Listed> lines(1200, Listed{.name = "SAME.TXT"});
    // With CR LF a line is 124 bytes, so 1200 of them come to 148,800.
    make_list(lines);
    FILE* stream = dos_fopen("C:\\FULL.OUT", "wt");
    ASSERT_NE(stream, nullptr);
    // Turned on after the open, so that it is the writing that fails and not the opening.
    headless_fail_writes(true);
    // The result is not looked at: a header this short may fit in the stream's buffer and count as
    // written.
    write_list_header(stream);
    const bool entries_written = write_list_entries(stream);
    std::fclose(stream);
    // Switched back before the check, so that the failing disk does not outlast this test.
    headless_fail_writes(false);
    EXPECT_FALSE(entries_written);
}

}  // namespace
