// F5 in NAME mode on a fixture drive: the scan, the list and its keys.
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/koz_screen.h"

namespace {

const std::string deep_path = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\";  // 39 characters

// The row of a listed file, as the list window's row format builds it, for
// the files of this fixture (all dated 1 February 2001, 13:07).
std::string row_for(const std::string& name, const std::string& path, long long size, int hscroll = 0) {
    // hscroll counts only for a path wider than the column. For deep_path and hscroll 5, 34 of the
    // 39 characters are left, and the format pads them with one blank to 35.
    std::string shown = path.size() > 35 ? path.substr(static_cast<size_t>(hscroll)) : path;
    char text[128];
    // The date is month, day, year and the clock has twelve hours, so the 13:07 that make() stamps
    // reads 02-01-01 01:07p. The first %c is the column before the name, which is why the tests
    // take names from position 1.
    std::snprintf(text, sizeof text, "%c%-12s  %-35.35s %10lld %02d-%02d-%02d %02d:%02d%c ", ' ', name.c_str(),
                  shown.c_str(), size, 2, 1, 1, 1, 7, 'p');
    return text;
}

// Each test gets a fresh tree and a program that has not scanned yet, so it presses F5 itself.
// press() takes the condition that shows the key has been handled; the tests wait for it before
// the next key or check, since the screen changes at its own pace.
class NameScan : public KozScreenTest {
protected:
    void SetUp() override {
        tree_.dir("c");
        tree_.dir("c/sub");
        tree_.dir("c/aaaaaaaa");
        tree_.dir("c/aaaaaaaa/bbbbbbbb");
        tree_.dir("c/aaaaaaaa/bbbbbbbb/cccccccc");
        tree_.dir("c/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd");
        // Eight names in two directories make 16 entries, and the deep DUP01.TXT makes 17, of 10
        // bytes each: the 170 duplicate bytes the tests expect. ALONE.TXT is the 18th file and has
        // no partner by name.
        for (int i = 1; i <= 8; ++i) {
            std::string name = "dup0" + std::to_string(i) + ".txt";
            make("c/" + name, 10);
            make("c/sub/" + name, 10);
        }
        make("c/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/dup01.txt", 10);
        make("c/alone.txt", 5);
        screen_ = start_koz({"--drive", "C=" + tree_.path("c")}, tree_.path("c"));
        ASSERT_TRUE(screen_->wait_for("Select mode and drives to begin")) << screen_->dump();
    }
    // Every file has contents of its own: the duplicates here are by name only.
    void make(const std::string& relative, size_t size) {
        // The running number comes first and is filled up with x, as in 0xxxxxxxxx and 10xxxxxxxx,
        // so files of equal size still differ.
        std::string content = std::to_string(files_made_++);
        content.resize(size, 'x');
        tree_.file(relative, content);
        std::tm stamp{};
        stamp.tm_year = 101;
        stamp.tm_mon = 1;
        stamp.tm_mday = 1;
        stamp.tm_hour = 13;
        stamp.tm_min = 7;
        // Lets mktime work out whether summer time applies; the stamp is local time, as the
        // expected rows are.
        stamp.tm_isdst = -1;
        utimbuf times{std::mktime(&stamp), std::mktime(&stamp)};
        utime(tree_.path(relative).c_str(), &times);
    }
    // The blanks are part of the test: all six cells are compared, so a longer number that begins
    // with 17 does not match.
    bool scanned() { return cells_text(screen_->line(5), 15, 6) == "17    "; }
    // Looks only at the 14 rows in view and gives -1 when none has the text; an entry scrolled out
    // of sight is not found.
    int row_showing(const std::string& text) {
        for (int row = 0; row < 14; ++row) {
            if (list_row(row).find(text) != std::string::npos) return row;
        }
        return -1;
    }
    int files_made_ = 0;
};

TEST_F(NameScan, F5ListsTheGroupsOfEqualNames) {
    press("F5", [&] { return scanned(); });
    EXPECT_EQ(cells_text(screen_->line(3), 15, 6), "7     ") << "directories: top, drive, five";
    EXPECT_EQ(cells_text(screen_->line(4), 15, 6), "18    ") << "files";
    EXPECT_EQ(cells_text(screen_->line(6), 15, 11), "170        ") << "dup bytes";
    EXPECT_EQ(cells_text(screen_->line(6), 67, 11), "       170 ") << "dup bytes on C:";
    // The first group: DUP01.TXT three times, in any order of their paths.
    std::vector<std::string> first_group = {list_row(0), list_row(1), list_row(2)};
    std::sort(first_group.begin(), first_group.end());
    std::vector<std::string> expected = {row_for("DUP01.TXT", deep_path, 10), row_for("DUP01.TXT", "C:\\", 10),
                                         row_for("DUP01.TXT", "C:\\SUB\\", 10)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(first_group, expected) << screen_->dump();
    // Past the three rows of DUP01 the names come in pairs: rows 3 and 4 are DUP02, and row 13 is
    // the first DUP07, since 2 + 10 / 2 is 7. The other three entries are below the window.
    for (int row = 3; row < 14; ++row) {
        std::string name = "DUP0" + std::to_string(2 + (row - 3) / 2) + ".TXT";
        EXPECT_EQ(list_row(row).substr(1, 12), name + std::string(12 - name.size(), ' ')) << "row " << row;
    }
    EXPECT_EQ(row_showing("ALONE"), -1) << "a name of its own is no duplicate";
}

TEST_F(NameScan, TheBarMovesAndPagesThroughALongList) {
    press("F5", [&] { return scanned(); });
    auto bar_on = [&](int row) { return screen_->cells()[10 + row][1].bg == 4; };  // 0x1E: blue
    EXPECT_TRUE(screen_->wait_until([&] { return bar_on(0); })) << "the bar starts on the first row";
    press("NPage", [&] { return list_row(13).substr(1, 9) == "DUP08.TXT"; });  // 17 entries: the view moves by 3
    EXPECT_EQ(list_row(0).substr(1, 9), "DUP02.TXT");
    EXPECT_TRUE(bar_on(0)) << "the bar stays on row 0";
    press("End", [&] { return bar_on(13); });
    EXPECT_FALSE(bar_on(0));
    // Both conditions are needed: the bar may reach row 0 while the view still begins at DUP02, as
    // it did after the page down.
    press("Home", [&] { return bar_on(0) && list_row(0).substr(1, 9) == "DUP01.TXT"; });
    press("Down", [&] { return bar_on(1) && !bar_on(0); });
    press("Down", [&] { return bar_on(2) && !bar_on(1); });
    press("Up", [&] { return bar_on(1) && !bar_on(2); });
}

TEST_F(NameScan, LeftAndRightScrollTheLongPathOfTheCursorRow) {
    press("F5", [&] { return scanned(); });
    // The order of paths within a group is not fixed, so the row is looked up; the group fills
    // rows 0 to 2.
    int deep_row = row_showing("C:\\AAAAAAAA");
    ASSERT_GE(deep_row, 0) << screen_->dump();
    ASSERT_LE(deep_row, 2);
    auto bar_on = [&](int row) { return screen_->cells()[10 + row][1].bg == 4; };
    for (int row = 1; row <= deep_row; ++row) press("Down", [&] { return bar_on(row); });
    // Compares the whole row, so a step that moved by more than one character, or disturbed the
    // other columns, would fail.
    auto press_until_shown_from = [&](const char* key, int start) {
        return screen_->press(key, [&] { return list_row(deep_row) == row_for("DUP01.TXT", deep_path, 10, start); });
    };
    for (int start = 1; start <= 5; ++start) ASSERT_TRUE(press_until_shown_from("Right", start)) << screen_->dump();
    EXPECT_TRUE(press_until_shown_from("Left", 4)) << screen_->dump();
    EXPECT_TRUE(press_until_shown_from("Left", 3)) << screen_->dump();
    // Moving the bar away shows that path from its start again.
    press(deep_row < 2 ? "Down" : "Up", [&] { return list_row(deep_row) == row_for("DUP01.TXT", deep_path, 10, 0); });
}

TEST_F(NameScan, F4ThenF5IdentifiesTheSameScanAgain) {
    press("F5", [&] { return scanned(); });
    // These two would give a new scan away. It would count 20 files, ALONE.TXT would have a
    // partner by name, and, cut to one byte, numbers 18 and 19 both leave the content 1, a pair
    // for ALIAS.
    make("c/alone2.txt", 1);  // would be counted by a new scan
    make("c/sub/alone.txt", 1);
    auto mode_is = [&](const char* mode) { return cells_text(screen_->line(6), 39, 5) == mode; };
    press("F4", [&] { return mode_is("ALIAS"); });
    // ALIAS identifies the same table: no equal contents
    press("F5", [&] { return cells_text(screen_->line(5), 15, 6) == "0     "; });
    press("F4", [&] { return mode_is("NAME "); });
    // The count was 0 just before, so seeing 17 here proves that this F5 did its work; had it
    // stayed 17, the wait would have ended at once.
    press("F5", [&] { return scanned(); });  // and NAME once more
    EXPECT_EQ(cells_text(screen_->line(4), 15, 6), "18    ") << "no new scan:\n" << screen_->dump();
    EXPECT_EQ(cells_text(screen_->line(5), 15, 6), "17    ");
    EXPECT_EQ(row_showing("ALONE"), -1);
}

TEST_F(NameScan, AMaskFromF3AppliesToTheNextScan) {
    press("F3", [&] { return shows("[ Enter file name mask ]"); });
    // The title can be on the screen before the dialog reads keys, so typing waits for that too.
    ASSERT_TRUE(screen_->wait_reading_keys()) << screen_->dump();
    screen_->type("dup02.*");
    press("Enter", [&] { return cells_text(screen_->line(5), 39, 12) == "DUP02.*     "; });
    // DUP02.TXT is in the top directory and in SUB, so two files pass the mask and both are
    // duplicates.
    press("F5", [&] { return cells_text(screen_->line(5), 15, 6) == "2     "; });
    EXPECT_EQ(cells_text(screen_->line(4), 15, 6), "2     ") << "only the files that pass the mask";
    EXPECT_EQ(list_row(0).substr(1, 9), "DUP02.TXT");
}

TEST_F(NameScan, F9WritesTheListWhereTheProgramStarted) {
    press("F5", [&] { return scanned(); });
    press("F9", [&] { return shows("[ Enter drive, path and list file name ]") && shows("KOZLIST.LOG"); });
    press("Enter", [&] { return screen_->line(9).find("Enter drive") == std::string::npos; });
    // The dialog goes before the list is written: the file appears whole
    // once it is done.
    std::string text;
    // Each try opens and reads the file anew; while it does not exist the text stays empty and the
    // wait goes on. DUP08 is the last group, so finding it means the list was read to its end.
    EXPECT_TRUE(screen_->wait_until([&] {
        std::ifstream list(tree_.path("c/KOZLIST.LOG"), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>());
        return text.find("DUP08.TXT") != std::string::npos;
    })) << text;
    EXPECT_NE(text.find("Duplicates found by comparison of file NAMES.\r\n"), std::string::npos);
}

}  // namespace
