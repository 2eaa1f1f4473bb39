// Directories too deep for a DOS path are recorded and not entered, and
// told: in a box after the scan, or on standard error when an unattended
// run ends, which then ends with 5.  A deep directory given a drive of its
// own is searched whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "scan/file_table.h"
#include "support/host_file.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int box_text_row = 12;

// LEVEL001/.../LEVEL010 with a COPY.TXT at each level: "C:" and seven
// "\LEVELnnn" make 65 characters, the eighth 74.
class TooDeep : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-deep");
        fs::create_directories(root_ / "out");
        fs::path level = root_ / "tree";
        for (int i = 1; i <= 10; ++i) {
            level /= "LEVEL" + std::string(i < 10 ? "00" : "0") + std::to_string(i);
            levels_.push_back(level);
            fs::create_directories(level);
            std::ofstream(level / "COPY.TXT") << "the same";
        }
        config_.cwd = (root_ / "out").string();
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string level(int n) const { return levels_[static_cast<size_t>(n - 1)].string(); }

    fs::path root_;
    std::vector<fs::path> levels_;
    HeadlessConfig config_;
};

int copies_in(const std::string& list) {
    int count = 0;
    for (size_t at = list.find("COPY.TXT"); at != std::string::npos; at = list.find("COPY.TXT", at + 1)) ++count;
    return count;
}

TEST_F(TooDeep, AnUnattendedRunNamesWhatItDidNotSearchAndEndsWithFive) {
    const std::string hint = "Give a directory too deep a drive of its own (--drive C=DIR) to search it.\n";
    fs::create_directories(level(7) + "/LEVEL08B");  // a second branch too deep
    const struct {
        const char* what;
        int drive_at_level;  // 0: the whole tree
        int exit_code;
        int copies;
        std::string notes;
    } cases[] = {
        {"the whole tree", 0, EXIT_NOT_ALL_SEARCHED, 7,
         "Drive C: 2 directories too deep for DOS paths were not searched.\n  " + level(8) + "\n  " + level(7) +
             "/LEVEL08B\n" + hint},
        {"the deep part a drive of its own", 4, 0, 7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string drive = c.drive_at_level == 0 ? (root_ / "tree").string() : level(c.drive_at_level);
        config_.drives = {{'C', drive}, {'Z', (root_ / "out").string()}};
        EXPECT_EQ(run_program(config_, {"/d=c", "/m=alias", "/l=Z:DEEP.LST"}, [] { headless_instant_delays(true); }),
                  c.exit_code);
        const fs::path list = root_ / "out" / "DEEP.LST";
        EXPECT_EQ(copies_in(read_host_file(list)), c.copies) << read_host_file(list);
        EXPECT_EQ(headless_exit_notes(), c.notes);
        fs::remove(list);
    }
}

// A person at the screen is told in a box once the scan is over; the list
// shows what was searched.
TEST_F(TooDeep, TheScanEndsWithABoxThatSaysHowManyWereNotSearched) {
    config_.drives = {{'C', (root_ / "tree").string()}};
    std::vector<std::vector<std::string>> screens;
    const int code = run_program(config_, {"/m=alias"}, [&] {
        headless_instant_delays(true);
        feed_keys_when_read({READ_KEY_F5}, &screens);
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(screens.size(), 3u) << "F5, the box's key, Esc";
    EXPECT_NE(screens[1][box_text_row].find("1 directory too deep for a DOS path was not searched."), std::string::npos)
        << screens[1][box_text_row];
    EXPECT_EQ(dup_count, 7) << "levels 1 to 7 listed";
}

}  // namespace
