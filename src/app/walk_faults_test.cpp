// A directory of the drive removed, or replaced by a file or by another
// directory, while the scan walks the drive.  The walk goes on with what is
// left, the program comes back to its key loop and ends normally, and
// nothing else on the disk changes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "scan/file_table.h"
#include "support/file_faults.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "ui/keyboard.h"

namespace walk_faults {
namespace {

namespace fs = std::filesystem;

enum class Change { remove, file_in_its_place, other_directory };

struct Case {
    const char* what;
    const char* dir;  // host directory under the drive
    int at_poll;      // the scan's n-th keyboard poll (one per file met)
    Change change;
    std::set<std::string> listed;      // directories whose files are listed, at least
    std::set<std::string> not_listed;  // directories none of whose files are
    const char* told;                  // the box after the scan, "" for none
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.what; }

// The walk meets, in this order, A's 12 files, A\SUB's 12, M's 12, Z's 12;
// a directory gone before the walk came to it is told.
constexpr int box_text_row = 12;
constexpr const char* gone_one = "1 directory was gone before it was searched.";
// clang-format off
const Case cases[] = {
    {"a directory not walked yet is removed", "Z", 3, Change::remove, {"C:\\A\\", "C:\\A\\SUB\\", "C:\\M\\"},
     {"C:\\Z\\"}, gone_one},
    {"a subdirectory listed but not entered yet is removed", "A/SUB", 3, Change::remove,
     {"C:\\A\\", "C:\\M\\", "C:\\Z\\"}, {"C:\\A\\SUB\\"}, gone_one},
    {"a subdirectory not entered yet becomes a file", "A/SUB", 3, Change::file_in_its_place,
     {"C:\\A\\", "C:\\M\\", "C:\\Z\\"}, {"C:\\A\\SUB\\"}, gone_one},
    {"the directory being walked is removed with its subdirectory", "A", 3, Change::remove, {"C:\\M\\", "C:\\Z\\"},
     {"C:\\A\\SUB\\"}, gone_one},
    {"a directory about to be walked is removed", "M", 27, Change::remove, {"C:\\A\\", "C:\\A\\SUB\\", "C:\\Z\\"},
     {"C:\\M\\"}, gone_one},
    {"a directory about to be walked is replaced by another", "M", 27, Change::other_directory,
     {"C:\\A\\", "C:\\A\\SUB\\", "C:\\Z\\"}, {}, ""},
    {"a directory about to be walked becomes a file", "M", 27, Change::file_in_its_place,
     {"C:\\A\\", "C:\\A\\SUB\\", "C:\\Z\\"}, {"C:\\M\\"}, gone_one},
};
// clang-format on

class WalkFaults : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-walk");
        for (const char* dir : {"A", "A/SUB", "M", "Z"}) {
            fs::create_directories(root_ / dir);
            for (int i = 10; i < 22; ++i) write(std::string(dir) + "/F" + std::to_string(i) + ".TXT", dir);
        }
        config_.drives = {{'C', root_.string()}};
        config_.cwd = root_.string();
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& relative, const std::string& bytes) {
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }

    void apply(const Case& c) {
        const fs::path dir = root_ / c.dir;
        fs::remove_all(dir);
        if (c.change == Change::file_in_its_place) write(c.dir, "a file now");
        if (c.change == Change::other_directory) {
            fs::create_directory(dir);
            write(std::string(c.dir) + "/OTHER.TXT", "other");
        }
    }

    fs::path root_;
    HeadlessConfig config_;
};

TEST_P(WalkFaults, TheScanGoesOnWithWhatIsLeft) {
    const Case& c = GetParam();
    int polls = 0;
    file_faults::Snapshot left;  // the tree just after the change
    std::vector<std::vector<std::string>> screens;
    const int code = run_program(config_, {}, [&] {
        headless_instant_delays(true);
        feed_keys_when_read({READ_KEY_F5}, &screens, [&] {
            if (status_text() != "Building file list.  Please wait...") return;
            if (++polls != c.at_poll) return;
            apply(c);
            left = file_faults::snapshot(root_);
        });
    });
    EXPECT_EQ(code, 0);
    ASSERT_GE(polls, c.at_poll) << "the change was made during the scan";
    const bool told = *c.told != '\0';
    ASSERT_EQ(screens.size(), told ? 3u : 2u) << "the key loop read F5, the box its key, then Esc after the scan";
    if (told) {
        EXPECT_NE(screens[1][box_text_row].find(c.told), std::string::npos) << "the box after the scan";
    }

    std::set<std::string> listed;
    for (int32_t k = 0; k < dup_count; ++k) {
        char path[81];
        dir_path(path, listed_file(k)->dir);
        listed.insert(path);
    }
    for (const std::string& dir : c.listed) EXPECT_TRUE(listed.count(dir)) << dir;
    for (const std::string& dir : c.not_listed) EXPECT_FALSE(listed.count(dir)) << dir;
    EXPECT_EQ(file_faults::snapshot(root_), left) << "nothing changed on disk but what the test did";
}

INSTANTIATE_TEST_SUITE_P(Changes, WalkFaults, ::testing::ValuesIn(cases));

}  // namespace
}  // namespace walk_faults
