#include "scan/walk_estimate.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/mask_state.h"
#include "core/mask_state_writes.h"
#include "scan/drives.h"
#include "scan/walk.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"
#include "ui/progress.h"

namespace {

struct Seen {
    int64_t done, total;
    int16_t bar;  // the cells drawn before this update
};

// Drive C: over a host directory, walked as the driver walks it, with the
// work and its total seen at every progress update.
class WalkWork : public ::testing::Test {
protected:
    void SetUp() override { root_ = make_scratch_dir("koz-work"); }
    void TearDown() override {
        if (mounted_) umount2(drive_dir_.c_str(), MNT_DETACH);
        std::system(("rm -rf " + root_).c_str());
    }
    void dir(const std::string& relative) { mkdir((drive_dir_ + "/" + relative).c_str(), 0755); }
    void file(const std::string& relative, size_t size) {
        std::ofstream(drive_dir_ + "/" + relative, std::ios::binary) << std::string(size, 'x');
    }
    // Four directories of two of five one-cluster files each: 53 in all
    // with the drive's own record and the twelve directories.
    void regular_tree() {
        for (const char* top : {"d1", "d2", "d3", "d4"}) {
            dir(top);
            for (const char* sub : {"s1", "s2"}) {
                dir(std::string(top) + "/" + sub);
                for (int i = 0; i < 5; ++i) file(std::string(top) + "/" + sub + "/f" + std::to_string(i), 1);
            }
        }
    }
    void start_drive() {
        HeadlessConfig config;
        config.drives = {{'C', drive_dir_}};
        start_program_screen(config);
        std::strcpy(writable::name_mask, "????????");
        std::strcpy(writable::ext_mask, "???");
        writable::mask_matches_all = 1;
        ASSERT_EQ(log_to_drive(2), 1);
    }
    std::vector<Seen> walk_drive() {
        std::vector<Seen> seen;
        headless_before_key([&seen](bool is_poll) {
            if (is_poll) seen.push_back({work_done, work_total, bar_length});
        });
        progress_open();
        walk_work_start();
        walk_directory(add_dir_entry(0, "C:"), "");
        headless_before_key(nullptr);
        win_hide(progress_window);
        return seen;
    }

    std::string root_;
    std::string drive_dir_;
    bool mounted_ = false;
};

// A drive that is a directory of the filesystem /tmp is on: its walk's
// total is its own, estimated as it goes, exact here once the first
// directory is walked; the bar never goes back.
TEST_F(WalkWork, ADirectoryOfALargerFilesystemEstimatesItsOwnWork) {
    drive_dir_ = root_;
    regular_tree();
    start_drive();
    uint16_t attributes = 0;
    ASSERT_EQ(dos_ioctl_drive_attributes(0, &attributes), 0);
    ASSERT_NE(attributes & DRIVE_ATTR_SUBST, 0);

    const std::vector<Seen> seen = walk_drive();
    ASSERT_GE(seen.size(), 40u) << "every file updates the progress";
    int64_t drawn = 0;
    int64_t known_from = -1;
    for (const Seen& at : seen) {
        ASSERT_GE(at.total, at.done);
        const int64_t cells = std::min<int64_t>(at.done * 50 / at.total + 1, 50);
        EXPECT_GE(cells, drawn) << at.done << " of " << at.total << ": the bar went back";
        drawn = std::max(drawn, cells);
        if (known_from < 0 && at.total < 1000) known_from = at.done;
        if (known_from < 0) {
            EXPECT_EQ(cells, 1) << at.done << ": nothing known yet, the bar at its tip";
        } else {
            EXPECT_EQ(at.total, 53) << at.done << ": d1\\s1 walked, the rest alike";
        }
    }
    EXPECT_GE(known_from, 1);
    EXPECT_LE(known_from, 10) << "known once the first directory of files is walked";
    EXPECT_EQ(work_done, 53);
    EXPECT_EQ(work_total, 53) << "the bar full at the end";
}

// Three directories of a file each, then one of 200: the estimate made
// after the small ones is far too low, and rises as z9 is walked; the bar
// drawn meanwhile waits where it got to instead of going back.
TEST_F(WalkWork, AnEstimateThatRisesLeavesTheBarWhereItIs) {
    drive_dir_ = root_;
    for (const char* small : {"a1", "a2", "a3"}) {
        dir(small);
        file(std::string(small) + "/f", 1);
    }
    dir("z9");
    for (int i = 0; i < 200; ++i) file("z9/f" + std::to_string(i), 1);
    start_drive();

    const std::vector<Seen> seen = walk_drive();
    ASSERT_GE(seen.size(), 200u) << "every file updates the progress";
    int16_t drawn = -1;  // nothing drawn yet
    int64_t lowest_known = 0;
    int16_t drawn_when_rose = -1;
    for (const Seen& at : seen) {
        EXPECT_GE(at.bar, drawn) << at.done << " of " << at.total << ": the bar went back";
        drawn = at.bar;
        if (at.total >= 1000) continue;  // nothing known yet
        if (lowest_known == 0 || at.total < lowest_known) lowest_known = at.total;
        if (at.total > lowest_known && drawn_when_rose < 0) drawn_when_rose = at.bar;
    }
    EXPECT_GT(drawn_when_rose, 10) << "the estimate after the a-directories rises when the bar is well on";
    EXPECT_GE(bar_length, drawn) << "the bar went back at the last update";
    EXPECT_EQ(work_done, work_total) << "the bar full at the end";
}

// The drive is a filesystem of its own: the used clusters, as ever.
TEST_F(WalkWork, AWholeFilesystemTakesItsUsedClusters) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here";
    drive_dir_ = root_ + "/fs";
    mkdir(drive_dir_.c_str(), 0755);
    ASSERT_EQ(mount("tmpfs", drive_dir_.c_str(), "tmpfs", 0, "size=1m"), 0);
    mounted_ = true;
    regular_tree();
    start_drive();
    uint16_t attributes = 0;
    ASSERT_EQ(dos_ioctl_drive_attributes(0, &attributes), 0);
    EXPECT_EQ(attributes & DRIVE_ATTR_SUBST, 0);
    const int64_t used = disk_info.total_clusters - disk_info.avail_clusters;
    ASSERT_GT(used, 0);

    const std::vector<Seen> seen = walk_drive();
    ASSERT_FALSE(seen.empty());
    for (const Seen& at : seen) EXPECT_EQ(at.total, used) << at.done;
}

}  // namespace
