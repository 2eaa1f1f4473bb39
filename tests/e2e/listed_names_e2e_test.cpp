// Tagged files under aliases that collide, deleted in a real terminal: what
// goes is exactly what was tagged, whatever the deletion of the first does
// to the names of its neighbours.
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/host_file.h"
#include "support/koz_screen.h"

namespace {

// Deletes two tagged files through koz's screen and then checks all five on disk. SetUp() writes
// files of equal size and time and starts koz on them; row_of() finds an entry by alias and
// directory, and tag() walks the bar to it and marks it. The list must be on the screen before
// tag() is called, which F5 and the wait after it see to.
class ListedNames : public KozScreenTest {
protected:
    // Five files of 16 bytes with one time stamp, as copied in one batch.
    void SetUp() override {
        tree_.dir("A");
        tree_.dir("B");
        files_ = {{"A/Longname1.txt", "content one 111\n"},
                  {"A/Longname2.txt", "content two 222\n"},
                  {"A/Longname3.txt", "content three 3\n"},
                  {"B/Longname1.txt", "bbbbbbbbbbbbbb1\n"},
                  {"B/Longname2.txt", "bbbbbbbbbbbbbb2\n"}};
        const utimbuf stamp{1704103200, 1704103200};
        for (const auto& [name, bytes] : files_) {
            tree_.file(name, bytes);
            utime(tree_.path(name).c_str(), &stamp);
        }
        screen_ = start_koz({"--drive", "C=" + tree_.root()}, tree_.root());
        ASSERT_TRUE(screen_->wait_for("Select mode and drives to begin")) << screen_->dump();
    }
    // Finds a row on the page shown, or -1. Column 0 is the tag mark, the alias fills columns 1 to
    // 12 and the path starts at 15; a name longer than 12 would make the padding length wrap.
    int row_of(const std::string& name, const std::string& dir) {
        for (int row = 0; row < 14; ++row) {
            const std::string text = list_row(row);
            if (text.substr(1, 12) == name + std::string(12 - name.size(), ' ') && text.substr(15, dir.size()) == dir)
                return row;
        }
        return -1;
    }
    bool bar_on(int row) { return screen_->cells()[10 + row][1].bg == 4; }
    void tag(const std::string& name, const std::string& dir) {
        const int row = row_of(name, dir);
        ASSERT_GE(row, 0) << name << " in " << dir << "\n" << screen_->dump();
        // Starting from the top makes the row number equal the count of Down presses: row 2 takes
        // two. Waiting for the bar after each key keeps the steps in time with the screen.
        press("Home", [&] { return bar_on(0); });
        for (int r = 1; r <= row; ++r) press("Down", [&] { return bar_on(r); });
        press("t", [&] { return list_row(row)[0] != ' '; });
    }

    std::map<std::string, std::string> files_;  // relative path -> bytes
};

TEST_F(ListedNames, TaggedDeletionTakesExactlyTheTaggedFiles) {
    press("F5", [&] { return row_of("LONGNA~2.TXT", "C:\\B\\") >= 0; });
    ASSERT_NO_FATAL_FAILURE(tag("LONGNA~1.TXT", "C:\\A\\"));
    ASSERT_NO_FATAL_FAILURE(tag("LONGNA~2.TXT", "C:\\A\\"));
    press("F8", [&] { return screen_->line(8).find("Delete all tagged files ?") != std::string::npos; });
    // The count falling to 0 shows that the deletion is over, so the disk can be examined; the
    // blanks keep a longer number from matching.
    press("y", [&] { return cells_text(screen_->line(5), 15, 6) == "0     "; });

    for (const auto& [name, bytes] : files_) {
        const bool tagged = name == "A/Longname1.txt" || name == "A/Longname2.txt";
        if (tagged) {
            EXPECT_NE(access(tree_.path(name).c_str(), F_OK), 0) << name << " was tagged";
        } else {
            // Comparing the bytes, not just the presence, also shows that the name still belongs
            // to the same file.
            EXPECT_EQ(read_host_file(tree_.path(name)), bytes) << name << " was not tagged";
        }
    }
}

}  // namespace
