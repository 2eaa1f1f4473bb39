// An unattended run (/l=) whose list cannot be written: it still ends by
// itself, says so under the banner and ends with its own exit code, and a
// list file that was there before is left as it was.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "core/file_table_writes.h"
#include "scan/file_table.h"
#include "support/host_file.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Drive C: holds 40 files in 20 groups of two by name (a list of about
// 5 KB), and is the current directory.
class UnattendedFaults : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-unattended");
        for (const char* dir : {"A", "B"}) {
            fs::create_directories(root_ / dir);
            for (int i = 0; i < 20; ++i) std::ofstream(root_ / dir / ("F" + std::to_string(i) + ".TXT")) << dir;
        }
        config_.drives = {{'C', root_.string()}};
        config_.cwd = root_.string();
    }
    void TearDown() override {
        std::signal(SIGXFSZ, SIG_DFL);
        if (fs::exists(root_ / "LOCKED")) fs::permissions(root_ / "LOCKED", fs::perms(0755));
        fs::remove_all(root_);
    }

    // The run with these options; list_exists answers the append or
    // write-over question, as --list-exists does (no one is at a keyboard).
    int run(const std::string& list_option, char list_exists = 0, bool writes_fail = false) {
        return run_program(config_, {"/l=" + list_option}, [&] {
            headless_list_exists(list_exists);
            headless_fail_writes(writes_fail);
            headless_instant_delays(true);
        });
    }

    fs::path root_;
    HeadlessConfig config_;
};

// The program runs once per test process, hence one case per test.
TEST_F(UnattendedFaults, AFullDiskIsToldAndEndsWithItsOwnCode) {
    EXPECT_EQ(run("dupes.lst", 0, true), EXIT_LIST_NOT_WRITTEN);
    const std::string console = headless_console_text();
    EXPECT_NE(console.find(" KOZ v2.61 - "), std::string::npos) << console;
    EXPECT_NE(console.find("Unable to write the list file DUPES.LST."), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(root_ / "DUPES.LST")) << "no half-written list is left";
}

TEST_F(UnattendedFaults, ADirectoryThatMayNotBeWrittenIsToldAndEndsWithItsOwnCode) {
    fs::create_directory(root_ / "LOCKED");
    fs::permissions(root_ / "LOCKED", fs::perms(0555));
    EXPECT_EQ(run("locked\\dupes.lst"), EXIT_LIST_NOT_WRITTEN);
    const std::string console = headless_console_text();
    EXPECT_NE(console.find("Unable to write the list file LOCKED\\DUPES.LST."), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(root_ / "LOCKED" / "DUPES.LST"));
}

TEST_F(UnattendedFaults, AnOldListWrittenOverOnAFullDiskIsKept) {
    const std::string old_text = "an old list\r\n";
    std::ofstream(root_ / "DUPES.LST", std::ios::binary) << old_text;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 2048;  // the disk fills up part of the way through the list
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int code = run("dupes.lst", 'W');
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(code, EXIT_LIST_NOT_WRITTEN);
    EXPECT_EQ(read_host_file(root_ / "DUPES.LST"), old_text);
    EXPECT_NE(headless_console_text().find("Unable to write the list file DUPES.LST."), std::string::npos);
}

// A table that cannot grow past its first block: the walk of C: ends where
// it is full (after A and B, whose 40 files come first), what it found is
// listed, and the run says so and ends with 5, never with 0.
class TooLittleMemory : public UnattendedFaults {
protected:
    void SetUp() override {
        UnattendedFaults::SetUp();
        for (const char* dir : {"C", "D"}) {
            fs::create_directories(root_ / dir);
            for (int i = 0; i < 300; ++i) std::ofstream(root_ / dir / ("G" + std::to_string(i) + ".TXT")) << dir;
        }
        other_ = make_scratch_dir("koz-unattended-e");
        config_.drives.push_back({'E', other_.string()});
    }
    void TearDown() override {
        fs::remove_all(other_);
        UnattendedFaults::TearDown();
    }
    int run_in_one_block(const std::vector<std::string>& args) {
        return run_program(config_, args, [] {
            headless_instant_delays(true);
            writable::table_capacity_limit = TABLE_STEP;
        });
    }
    fs::path other_;
};

TEST_F(TooLittleMemory, WhatWasFoundIsListedAndTheRunEndsWithFive) {
    EXPECT_EQ(run_in_one_block({"/l=dupes.lst"}), EXIT_NOT_ALL_SEARCHED);
    const std::string list = read_host_file(root_ / "DUPES.LST");
    EXPECT_NE(list.find("F19.TXT"), std::string::npos) << list;
    EXPECT_EQ(list.find("G299.TXT"), std::string::npos) << "not reached";
    EXPECT_NE(headless_console_text().find("Too little memory.  Execution terminated."), std::string::npos)
        << headless_console_text();
    EXPECT_EQ(headless_exit_notes(), "Too little memory: the run was cut short.\n");
}

// The drives after the one memory ran out in are not scanned, and named.
TEST_F(TooLittleMemory, TheDrivesLeftAreNotScannedAndNamed) {
    EXPECT_EQ(run_in_one_block({"/d=ce", "/l=dupes.lst"}), EXIT_NOT_ALL_SEARCHED);
    EXPECT_NE(read_host_file(root_ / "DUPES.LST").find("F19.TXT"), std::string::npos);
    EXPECT_EQ(headless_exit_notes(), "Drive E: could not be scanned.\nToo little memory: the run was cut short.\n");
}

// Drives that go while the run scans: their boxes take none of the keys
// meant for the list dialog.
class VanishingDrives : public UnattendedFaults {
protected:
    void SetUp() override {
        UnattendedFaults::SetUp();
        other_ = make_scratch_dir("koz-unattended-d");
        config_.drives.push_back({'D', other_.string()});
    }
    void TearDown() override {
        fs::remove_all(other_);
        UnattendedFaults::TearDown();
    }
    // The run with these options; `gone` is removed at the first poll of
    // the keyboard after drive `scanning`'s walk has begun.
    int run_while_removing(std::vector<std::string> args, char scanning, const fs::path& gone, char list_exists = 0) {
        return run_program(config_, std::move(args), [&] {
            headless_list_exists(list_exists);
            headless_instant_delays(true);
            headless_before_key([scanning, gone, done = false](bool is_poll) mutable {
                if (!is_poll || done || current_drive != scanning - 'A' || dir_count < 2) return;
                done = true;
                fs::remove_all(gone);
            });
        });
    }
    fs::path other_;
};

TEST_F(VanishingDrives, ADriveGoneBeforeItsScanLeavesTheListWrittenAndEndsWithFive) {
    const int code = run_while_removing({"/d=cd", "/l=dupes.lst"}, 'C', other_);
    EXPECT_EQ(code, EXIT_NOT_ALL_SEARCHED);
    EXPECT_NE(read_host_file(root_ / "DUPES.LST").find("F0.TXT"), std::string::npos) << "the list of drive C:";
    EXPECT_EQ(headless_exit_notes(), "Drive D: could not be scanned.\n");
    EXPECT_NE(headless_console_text().find("Can't log to drive."), std::string::npos) << "the box, passed over";
}

// The list's name is meant for the start directory: with that gone it is
// written nowhere else, least of all over a file of that name elsewhere.
TEST_F(VanishingDrives, WithTheStartDirectoryGoneTheListIsNotWrittenElsewhere) {
    std::ofstream(root_ / "ABC.LST") << "an old list of C:";
    std::ofstream(other_ / "C.LST") << "a file of D:";
    const int code = run_while_removing({"/d=cd", "/l=abc.lst"}, 'D', root_, 'W');
    EXPECT_EQ(code, EXIT_LIST_NOT_WRITTEN);
    EXPECT_EQ(read_host_file(other_ / "C.LST"), "a file of D:");
    EXPECT_EQ(std::distance(fs::directory_iterator(other_), fs::directory_iterator()), 1) << "no list on D:";
    EXPECT_NE(headless_console_text().find("Unable to write the list file ABC.LST."), std::string::npos)
        << headless_console_text();
    fs::create_directories(root_);  // for the fixture's own clean-up
}

}  // namespace
