// F7 after the directory of the marked file or of the file under the bar
// was removed, or replaced by a file or by another directory: the compare
// says what it found in the program's words, never reads a file that took
// the listed one's name, and changes nothing on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scan/file_table.h"
#include "support/file_faults.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "ui/keyboard.h"
#include "ui/list_window.h"

namespace compare_faults {
namespace {

namespace fs = std::filesystem;

enum class Change { remove, file_in_its_place, other_bytes, same_bytes, shorter };

struct Case {
    const char* what;
    bool marked;  // the marked file's directory, else the one under the bar
    Change change;
    const char* status;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.what; }

const Case cases[] = {
    {"marked file's directory removed", true, Change::remove, "Cannot open marked file.  Compare aborted"},
    {"marked file's directory now a file", true, Change::file_in_its_place,
     "Cannot open marked file.  Compare aborted"},
    {"directory under the bar removed", false, Change::remove, "Cannot open file at cursor.  Compare aborted"},
    {"directory under the bar now a file", false, Change::file_in_its_place,
     "Cannot open file at cursor.  Compare aborted"},
    {"directory under the bar replaced, other bytes", false, Change::other_bytes,
     "Cannot open file at cursor.  Compare aborted"},
    {"marked file's directory replaced, a shorter file", true, Change::shorter,
     "Cannot open marked file.  Compare aborted"},
    {"directory under the bar replaced, the same bytes", false, Change::same_bytes,
     "Cannot open file at cursor.  Compare aborted"},
};

const std::string BYTES(40000, 's');  // more than one read of the comparison

class CompareFaults : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-compare");
        for (const char* dir : {"ONE", "TWO"}) {
            fs::create_directory(root_ / dir);
            write(std::string(dir) + "/SAME.TXT", BYTES);
        }
        config_.drives = {{'C', root_.string()}};
        config_.cwd = root_.string();
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& relative, const std::string& bytes) {
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }
    // The host directory of listed file k ("C:\ONE\" -> "ONE").
    static std::string host_dir(int32_t k) {
        char path[81];
        dir_path(path, listed_file(k)->dir);
        const std::string dos = path;
        return dos.substr(3, dos.size() - 4);
    }
    // A replacement is made before the old directory goes, so that its
    // file cannot be given the old file's inode again.
    void apply(const std::string& dir, Change change) {
        if (change == Change::remove || change == Change::file_in_its_place) {
            fs::remove_all(root_ / dir);
            if (change == Change::file_in_its_place) write(dir, "a file now");
            return;
        }
        fs::create_directory(root_ / (dir + ".new"));
        std::string bytes = BYTES;
        if (change == Change::other_bytes) bytes.back() = 't';
        if (change == Change::shorter) bytes.pop_back();
        write(dir + ".new/SAME.TXT", bytes);
        fs::remove_all(root_ / dir);
        fs::rename(root_ / (dir + ".new"), root_ / dir);
    }

    fs::path root_;
    HeadlessConfig config_;
};

TEST_P(CompareFaults, TheCompareSaysWhatItFound) {
    const Case& c = GetParam();
    std::vector<std::vector<std::string>> screens;
    file_faults::Snapshot left;
    // F5, F6 on the first row, Down, then the change just before F7.
    const int code = run_program(config_, {}, [&] {
        headless_instant_delays(true);
        feed_keys_when_read({READ_KEY_F5, READ_KEY_F6, READ_KEY_DOWN, READ_KEY_F7}, &screens, {}, [&](size_t read) {
            if (read != 3) return;
            ASSERT_EQ(dup_count, 2);
            apply(host_dir(c.marked ? marked_index : current_index), c.change);
            left = file_faults::snapshot(root_);
        });
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(screens.size(), 5u);
    const std::string& status_row = screens[4][8];
    EXPECT_NE(status_row.find(c.status), std::string::npos) << status_row;
    EXPECT_EQ(file_faults::snapshot(root_), left);
}

INSTANTIATE_TEST_SUITE_P(Changes, CompareFaults, ::testing::ValuesIn(cases));

}  // namespace
}  // namespace compare_faults
