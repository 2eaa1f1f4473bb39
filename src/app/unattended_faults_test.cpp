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
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

    // The run with these options; first_keys are typed before it starts (the
    // answer to the append or write-over question is read from the keyboard).
    int run(const std::string& list_option, std::initializer_list<uint16_t> first_keys = {},
            bool writes_fail = false) {
        return run_program(config_, {"/l=" + list_option}, [&] {
            headless_push_keys(first_keys);
            headless_fail_writes(writes_fail);
            headless_instant_delays(true);
        });
    }

    fs::path root_;
    HeadlessConfig config_;
};

// The program runs once per test process, hence one case per test.
TEST_F(UnattendedFaults, AFullDiskIsToldAndEndsWithItsOwnCode) {
    EXPECT_EQ(run("dupes.lst", {}, true), EXIT_LIST_NOT_WRITTEN);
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
    const int code = run("dupes.lst", {'w'});
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(code, EXIT_LIST_NOT_WRITTEN);
    EXPECT_EQ(read_file(root_ / "DUPES.LST"), old_text);
    EXPECT_NE(headless_console_text().find("Unable to write the list file DUPES.LST."), std::string::npos);
}

}  // namespace
