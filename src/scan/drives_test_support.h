// Drives C: (with a subdirectory) and D: over fresh host directories, the
// program's screen, and the drive table probed as at start-up: for the
// tests of the drives and of the keys that show them.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "scan/drives.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"

namespace drivestest {

class Drives : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-drives");
        mkdir((root_ + "/c").c_str(), 0755);
        mkdir((root_ + "/c/sub").c_str(), 0755);
        mkdir((root_ + "/d").c_str(), 0755);
        HeadlessConfig config;
        config.drives = {{'C', root_ + "/c"}, {'D', root_ + "/d"}};
        config.cwd = root_ + "/c";
        start_program_screen(config);
        reset_drive_state();
        probe_drives();
    }
    void TearDown() override { std::system(("rm -rf " + root_).c_str()); }
    static std::string cwd_of(int drive) {
        char path[81];
        dos_get_drive_cwd(drive, path, sizeof path);
        return path;
    }
    std::string panel(int row, int col, int width) { return headless_screen_row(row).substr(col, width); }
    std::string root_;
};

}  // namespace drivestest
