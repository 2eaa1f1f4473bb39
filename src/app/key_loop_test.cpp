#include "app/key_loop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "scan/drives.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"

namespace {

// Drives C: and D: over host directories, probed as at start-up.
class KeyLoopDrives : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-key-loop");
        mkdir((root_ + "/c").c_str(), 0755);
        mkdir((root_ + "/d").c_str(), 0755);
        HeadlessConfig config;
        config.drives = {{'C', root_ + "/c"}, {'D', root_ + "/d"}};
        config.cwd = root_ + "/c";
        start_program_screen(config);
        for (DriveEntry& drive : DriveTable) drive = DriveEntry{};
        logged_drive = -1;
        probe_drives();
    }
    void TearDown() override { std::system(("rm -rf " + root_).c_str()); }
    std::string panel(int row, int col, int width) { return headless_screen_row(row).substr(col, width); }
    std::string root_;
};

// Ctrl-E with no drive E: the panel goes on showing the drive it showed,
// letter and figures alike.
TEST_F(KeyLoopDrives, AFailedCtrlLetterKeepsTheDriveThatWasCurrent) {
    current_drive = 3;
    ASSERT_EQ(log_to_drive(), 1);
    headless_push_key(typed_key_word(' '));  // closes the message box
    EXPECT_FALSE(key_loop_serve(5));
    EXPECT_EQ(headless_keys_left(), 0) << "the refusal was shown";
    EXPECT_EQ(current_drive, 3);
    EXPECT_EQ(dos_get_drive(), 3);
    show_scan_stats();
    EXPECT_EQ(panel(3, 67, 1), "D");
}

}  // namespace
