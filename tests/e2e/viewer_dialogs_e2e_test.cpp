// The viewer, the drive dialog and the help screen in a real terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/holds.h"
#include "support/koz_screen.h"

namespace {

class WholeProgram : public KozScreenTest {
protected:
    void SetUp() override {
        tree_.dir("c");
        tree_.dir("c/sub");
        tree_.dir("d");
        std::string text;
        for (int line = 1; line <= 60; ++line) text += "line " + std::to_string(line) + "\tend\n";
        tree_.file("c/readme.txt", text);
        tree_.file("c/sub/readme.txt", text);
        tree_.file("c/empty.dat", "");
        tree_.file("c/sub/empty.dat", "");
        tree_.file("d/readme.txt", "the other readme\n");
    }
    void start(std::vector<std::string> extra = {}, const std::vector<std::string>& env = {}) {
        std::vector<std::string> args = {"--drive", "C=" + tree_.path("c"), "--drive", "D=" + tree_.path("d")};
        args.insert(args.end(), extra.begin(), extra.end());
        screen_ = start_koz(args, tree_.path("c"), env);
        ASSERT_TRUE(screen_->wait_for("Select mode and drives to begin")) << screen_->dump();
    }
    int row_of(const std::string& text) {
        auto lines = screen_->lines();
        for (int row = 0; row < 25; ++row) {
            if (lines[row].find(text) != std::string::npos) return row;
        }
        return -1;
    }
};

TEST_F(WholeProgram, TwoDrivesFromTheCommandLineShareANameGroup) {
    start({"/d=cd"});
    // Four files from C and one from D. The six cells include the blanks after the digit, so that
    // 50 would not pass for 5.
    press("F5", [&] { return field(5, 15, 6) == "5     "; });
    EXPECT_NE(row_of("D:\\"), -1) << screen_->dump();
}

TEST_F(WholeProgram, F2TogglesASecondDriveAndF5ScansBoth) {
    start();
    press("F2", [&] { return shows("Select disk(s) to process"); });
    EXPECT_TRUE(shows("Yes       C:")) << screen_->dump();
    EXPECT_TRUE(shows("No        D:"));
    // The row is looked up while it still says No; after Space this text is gone.
    int second = row_of("No        D:");
    // Moving the bar changes no text, only colours, so the row's look is what tells that Down has
    // arrived.
    std::string at_rest = row_look(*screen_, second);
    press("Down", [&] { return row_look(*screen_, second) != at_rest; });
    press("Space", [&] { return shows("Yes       D:"); });
    press("Enter", [&] { return !shows("Select disk(s) to process"); });
    press("F5", [&] { return field(5, 15, 6) == "5     "; });
}

TEST_F(WholeProgram, TheViewerShowsTheFileAndGivesTheListBack) {
    start();
    press("F5", [&] { return field(5, 15, 6) == "4     "; });
    // EMPTY.DAT on rows 0 and 1, README.TXT on rows 2 and 3.
    press("Down", [&] { return screen_->cells()[11][1].bg == 4; });
    press("Down", [&] { return screen_->cells()[12][1].bg == 4; });
    // Taken after the bar has moved, since the list must come back with the bar on this row.
    auto list_before = screen_->lines();
    press("F10", [&] { return shows("Line :") && shows("File :"); });
    EXPECT_EQ(field(1, 0, 14), "line 1  end   ") << "a tab to column 8\n" << screen_->dump();
    EXPECT_EQ(field(24, 8, 6), "Tab 8 ");
    press("PgDn", [&] { return field(1, 0, 8) == "line 24 "; });
    press("End", [&] { return field(1, 0, 8) == "line 39 "; });
    EXPECT_EQ(field(22, 0, 8), "line 60 ");
    press("t", [&] { return field(24, 8, 6) == "NoTabs"; });
    // Seven characters, one for the tab, "end" and a blank make 12 cells. The width counts cells,
    // not bytes, as the circle takes several bytes in UTF-8.
    EXPECT_EQ(field(1, 0, 12), "line 39○end ") << "the tab byte as its character";
    press("w", [&] { return field(24, 1, 6) == "NoHigh"; });
    press("F1", [&] { return shows("Exit Viewer"); });
    // This key only closes the help popup; the viewer itself stays until the Escape that follows.
    press("x", [&] { return !shows("Exit Viewer"); });
    press("Escape", [&] { return !shows("Line :"); });
    EXPECT_EQ(screen_->lines(), list_before) << "the list exactly as it was";
}

// End on a large file shows the progress popup while it searches, its
// bar growing, though no key is read until the last page is found: held at
// a quarter of the file and at three quarters, it shows each.
TEST_F(WholeProgram, EndOnALargeFileShowsItsProgressWhileItSearches) {
    constexpr std::uintmax_t size = 256u << 20;
    for (const char* name : {"c/big.dat", "c/sub/big.dat"}) {
        tree_.file(name, "");
        std::filesystem::resize_file(tree_.path(name), size);
    }
    ProgramHolds holds({{"read", std::to_string(size / 4)}, {"read", std::to_string(size / 4 * 3)}});
    start({}, holds.env());
    press("F5", [&] { return field(5, 15, 6) == "6     "; });
    press("F10", [&] { return shows("Line :") && shows("BIG.DAT"); });
    const std::string title = "[ Progress ]";
    const auto tip = [&] { return field(12, 25, 30).find("┤"); };
    press("End", [&] { return holds.held(0) && field(11, 34, 12) == title; });
    ASSERT_TRUE(screen_->wait_until([&] { return tip() != std::string::npos; })) << screen_->dump();
    const size_t at_a_quarter = tip();
    holds.release(0);
    ASSERT_TRUE(holds.wait_held(1)) << screen_->dump() << holds.describe();
    ASSERT_TRUE(screen_->wait_until([&] { return tip() != std::string::npos && tip() > at_a_quarter; }))
        << "the bar grew\n"
        << screen_->dump();
    holds.release(1);
    ASSERT_TRUE(screen_->wait_until([&] { return !shows(title); }, std::chrono::seconds(60))) << screen_->dump();
    EXPECT_NE(field(0, 9, 7), "1      ") << "the last page, far down\n" << screen_->dump();
}

// End on a file of a terabyte would read it for minutes: Esc stops it
// where it has got, and the viewer goes on from that page.  Esc is typed
// while the search is held at its first gigabyte; held again at half the
// file it would be, had it not stopped.
TEST_F(WholeProgram, EscStopsEndOnATerabyteFile) {
    constexpr std::uintmax_t size = std::uintmax_t{1} << 40;
    for (const char* name : {"c/big.dat", "c/sub/big.dat"}) {
        tree_.file(name, "");
        std::error_code error;
        std::filesystem::resize_file(tree_.path(name), size, error);
        if (error) GTEST_SKIP() << "no sparse file of a terabyte here: " << error.message();
    }
    ProgramHolds holds({{"read", std::to_string(std::uintmax_t{1} << 30)}, {"read", std::to_string(size / 2)}});
    start({}, holds.env());
    press("F5", [&] { return field(5, 15, 6) == "6     "; });
    press("F10", [&] { return shows("Line :") && shows("BIG.DAT"); });
    press("End", [&] { return holds.held(0) && shows("[ Progress ]"); });
    screen_->keys({"Escape"});  // read by End's search itself, which reads no other key
    holds.release(0);
    ASSERT_TRUE(screen_->wait_until([&] { return !shows("[ Progress ]"); })) << screen_->dump() << holds.describe();
    EXPECT_FALSE(holds.held(1)) << "stopped long before half the file";
    EXPECT_TRUE(shows("Line :")) << "still in the viewer\n" << screen_->dump();
    ASSERT_TRUE(screen_->press("Escape", [&] { return !shows("Line :"); })) << screen_->dump();
}

TEST_F(WholeProgram, AnEmptyFileIsNotViewed) {
    start();
    press("F5", [&] { return field(5, 15, 6) == "4     "; });
    // EMPTY.DAT comes first in the list, so F10 acts on it at once.
    press("F10", [&] { return shows("Why view a file of 0 length ?"); });
    press("Enter", [&] { return !shows("Why view a file of 0 length ?"); });
}

// Esc pressed at "File exists" is no answer: the question stays until A,
// W or R.
TEST_F(WholeProgram, EscPressedAtTheFileExistsQuestionIsPassedOver) {
    // Made before the scan, yet the count below stays at 4, because no other file shares its name.
    tree_.file("c/kozlist.log", "old");
    start();
    press("F5", [&] { return field(5, 15, 6) == "4     "; });
    press("F9", [&] { return shows("Enter drive, path and list file name"); });
    press("Enter", [&] { return shows("File exists. Hit A,W,R"); });
    // Esc should change nothing, so there is no new screen to wait for and the condition holds at
    // once.
    press("Escape", [] { return true; });
    screen_->wait_stable(std::chrono::milliseconds(200));  // a key sent at once would make it Alt
    EXPECT_TRUE(shows("File exists. Hit A,W,R")) << screen_->dump();
    press("w", [&] { return !shows("Enter drive, path and list file name"); });
    std::ifstream written(tree_.path("c/kozlist.log"));
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Duplicate file list KOZLIST.LOG"), std::string::npos) << "W wrote over it:\n" << text;
    // Had W appended to the file, the old text would still be in it.
    EXPECT_EQ(text.find("old"), std::string::npos);
}

TEST_F(WholeProgram, HelpScrollsAndLeavesTheScreenAsItWas) {
    start();
    // Kept for a comparison row by row once help has closed.
    auto before = screen_->lines();
    press("F1", [&] { return shows("INTRODUCTION"); });
    press("NPage", [&] { return !shows("INTRODUCTION"); });
    // Waits for the help title to go and the panel to return, so that a half-drawn screen is not
    // compared.
    press("Escape", [&] { return !shows("KOZ ON-LINE FUNCTIONS") && shows("Scan Stats"); });
    auto after = screen_->lines();
    for (int row = 0; row < 25; ++row) {
        if (row == 8) continue;  // the key loop clears the status line after every key
        EXPECT_EQ(after[row], before[row]) << "row " << row;
    }
}

}  // namespace
