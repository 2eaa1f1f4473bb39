/*
 * Walks a scratch directory mounted as drive C: and checks what the walk leaves behind: the
 * table's records and their order, the work counted, the directories noted as not searched and the
 * current directory. The fixture builds the tree and logs the drive before a test body runs; the
 * test then adjusts masks, configuration or permissions and starts the walk. Masks, counters and
 * the table are program-wide state, so these settings must be in place before walk_directory is
 * called. The mask test needs no drive and only writes the two mask parts.
 */
#include "scan/walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/mask_state.h"
#include "core/mask_state_writes.h"
#include "core/not_searched_state.h"
#include "scan/drives.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"
#include "ui/progress.h"

namespace {

TEST(MaskTest, NamesAgainstExpandedMasks) {
    struct Case {
        const char* name_part;
        const char* ext_part;
        const char* name;
        int passes;
    };
    // clang-format off
    const Case cases[] = {
        {"A???????", "???", "ABC.TXT", 1}, {"A???????", "???", "A", 1},      {"A???????", "???", "BA.TXT", 0},
        {"????????", "TXT", "README", 0},  {"????????", "TXT", "X.TX", 0},   {"????????", "TXT", "X.TXT", 1},
        {"ABC", "???", "ABCD.TXT", 0},     {"ABC", "???", "ABC.TXT", 1},     {"ABC", "???", "AB.TXT", 0},
        {"????????", "COM", "COMMAND.COM", 1}, {"????????", "COM", "COMMAND.EXE", 0},
        {"README", "???", "README", 1},    {"A?C", "D", "ABC.D", 1},          {"A?C", "D", "ABC.DE", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::strcpy(writable::name_mask, c.name_part);
        std::strcpy(writable::ext_mask, c.ext_part);
        EXPECT_EQ(mask_matches(c.name), c.passes) << c.name << " against " << c.name_part << "." << c.ext_part;
    }
}

// A drive C: of a few directories and files, walked as the driver does.
class Walk : public ::testing::Test {
protected:
    // The sizes are picked for the cluster and size tests: an empty file, small ones, and one of
    // 513 bytes, just over 512. If the drive cannot be logged, the fatal assertion keeps the test
    // body from running.
    void SetUp() override {
        root_ = make_scratch_dir("koz-walk");
        file("a.txt", 1);
        dir("sub");
        file("sub/b.txt", 513);
        dir("sub/deep");
        file("sub/deep/c.txt", 0);
        file(".hidden", 10);
        dir("empty");
        file("z.txt", 2048);
        HeadlessConfig config;
        config.drives = {{'C', root_}};
        start_program_screen(config);
        std::strcpy(writable::mask_text, "*.*");
        std::strcpy(writable::name_mask, "????????");
        std::strcpy(writable::ext_mask, "???");
        writable::mask_matches_all = 1;
        ASSERT_EQ(log_to_drive(2), 1);
    }
    void TearDown() override { std::system(("rm -rf " + root_).c_str()); }
    void dir(const std::string& relative) { mkdir((root_ + "/" + relative).c_str(), 0755); }
    void file(const std::string& relative, size_t size) {
        std::ofstream(root_ + "/" + relative, std::ios::binary) << std::string(size, 'x');
    }
    // The progress window is opened first because the walk updates it at every file. The drive's
    // record hangs below the top record at 0, and the empty parent path marks it as the root,
    // where a failed change of directory does not stop the walk.
    int32_t walk_drive() {
        progress_open();
        int32_t drive_record = add_dir_entry(0, "C:");
        walk_directory(drive_record, "");
        win_hide(progress_window);
        return drive_record;
    }
    // Records in the order they lie in the table: "D name" or "F name".
    std::vector<std::string> records() {
        std::vector<std::string> found;
        std::vector<int32_t> files;
        // The chain runs from the last file back to the first, so inserting at the front gives
        // ascending offsets.
        for (int32_t f = last_file; f != 0; f = file_at(f)->prev_file) files.insert(files.begin(), f);
        size_t next_file = 0;
        // Skips the top and drive records. File and directory records differ in size and lie
        // mixed, so an offset is taken as a file only when it is the next one on the file chain;
        // otherwise it is a directory, and the step follows from that.
        for (int32_t offset = DIR_ENTRY_BYTES * 2; offset < table_used;) {
            if (next_file < files.size() && files[next_file] == offset) {
                found.push_back(std::string("F ") + file_at(offset)->name);
                offset += FILE_ENTRY_BYTES;
                ++next_file;
            } else {
                found.push_back(std::string("D ") + dir_at(offset)->name);
                offset += DIR_ENTRY_BYTES;
            }
        }
        return found;
    }
    std::string root_;
};

TEST_F(Walk, RecordsDepthFirstWithFilesInterleavedInListingOrder) {
    walk_drive();
    // Find order is by DOS name: .HIDDEN's alias HIDDEN~1 sorts after EMPTY.
    EXPECT_EQ(records(), (std::vector<std::string>{"F A.TXT", "D EMPTY", "F HIDDEN~1", "D SUB", "F B.TXT", "D DEEP",
                                                   "F C.TXT", "F Z.TXT"}));
    EXPECT_EQ(dir_count, 5) << "top, drive, EMPTY, SUB, DEEP";
    EXPECT_EQ(file_count, 5);
    char cwd[81];
    // A finished subdirectory changes back to its parent's path, which is "C:\" for those directly
    // below the root.
    dos_getcwd(cwd, sizeof cwd);
    EXPECT_STREQ(cwd, "C:\\") << "the walk ends where it started";
}

TEST_F(Walk, EveryFileAddsItsClustersMatchingOrNot) {
    std::strcpy(writable::name_mask, "Z???????");
    // Must be cleared, or record_file would take every name without looking at the mask.
    writable::mask_matches_all = 0;
    const int64_t cluster = cluster_bytes;
    ASSERT_GT(cluster, 0);
    // Rounds up as the walk does. With clusters of 512 bytes the five files would take 1, 2, 0, 1
    // and 4, which with the four directories makes 12.
    auto clusters = [&](int64_t size) { return (size + cluster - 1) / cluster; };
    walk_drive();
    EXPECT_EQ(file_count, 1) << "only Z.TXT passes";
    // Directories count 1 each: the drive record, EMPTY, SUB, DEEP.
    EXPECT_EQ(work_done, 4 + clusters(1) + clusters(513) + clusters(0) + clusters(10) + clusters(2048));
}

// What --exclude matches is not there at all, a directory's tree with it,
// and is not a directory left unsearched; a file below --min-size is
// walked, its clusters counted, but not taken into the table.
TEST_F(Walk, ExcludedEntriesAreNotThereAndSmallFilesAreOnlyCounted) {
    HeadlessConfig config;
    config.drives = {{'C', root_}};
    config.excludes = {"deep", "*/empty"};
    config.min_size = 100;
    // Starts the program again, since the excludes and the least size come in with the
    // configuration, and then logs the drive anew. A.TXT with 1 byte and HIDDEN~1 with 10 fall
    // below 100 and are only counted.
    start_program_screen(config);
    ASSERT_EQ(log_to_drive(2), 1);
    reset_not_searched_state();
    walk_drive();
    EXPECT_EQ(records(), (std::vector<std::string>{"D SUB", "F B.TXT", "F Z.TXT"}));
    const int64_t cluster = cluster_bytes;
    auto clusters = [&](int64_t size) { return (size + cluster - 1) / cluster; };
    EXPECT_EQ(work_done, 2 + clusters(1) + clusters(513) + clusters(10) + clusters(2048)) << "the drive and SUB";
    EXPECT_EQ(dirs_not_searched(NOT_SEARCHED_UNREADABLE) + dirs_not_searched(NOT_SEARCHED_VANISHED), 0);
}

TEST_F(Walk, ADirectoryWhosePathIsTooLongIsRecordedButNotEntered) {
    // "C:" and seven "\ABCDEFGn" make 65 characters, entered; the eighth 74.
    std::string relative;
    // Made one level at a time, since mkdir does not create missing parents. The walk's limit is
    // 67 characters, so 65 still passes and 74 does not.
    for (int level = 0; level < 8; ++level) {
        relative += (level ? "/" : "") + std::string("ABCDEFG") + static_cast<char>('1' + level);
        dir(relative);
    }
    file(relative + "/inside.txt", 5);
    // Clears earlier notes, so the counts below come from this walk alone.
    reset_not_searched_state();
    walk_drive();
    std::vector<std::string> found = records();
    EXPECT_EQ(std::count(found.begin(), found.end(), "D ABCDEFG7"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "D ABCDEFG8"), 1) << "recorded";
    EXPECT_EQ(std::count(found.begin(), found.end(), "F INSIDE.TXT"), 0) << "not entered";
    EXPECT_EQ(dirs_not_searched('C' - 'A', NOT_SEARCHED_TOO_DEEP), 1) << "noted";
    ASSERT_EQ(named_dirs_not_searched(), 1);
    EXPECT_STREQ(named_dir_not_searched(0).path,
                 "C:\\ABCDEFG1\\ABCDEFG2\\ABCDEFG3\\ABCDEFG4\\ABCDEFG5\\ABCDEFG6\\ABCDEFG7\\ABCDEFG8");
}

TEST_F(Walk, ADirectoryThatCannotBeEnteredIsRecordedAndSkipped) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    file("sub/deep/locked.txt", 1);
    chmod((root_ + "/sub/deep").c_str(), 0);
    walk_drive();
    // Restored before the checks, so that TearDown can remove the directory and the file in it.
    chmod((root_ + "/sub/deep").c_str(), 0755);
    std::vector<std::string> found = records();
    EXPECT_EQ(std::count(found.begin(), found.end(), "D DEEP"), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), "F LOCKED.TXT"), 0);
    // Z.TXT is listed after SUB, so finding it last shows that the failure inside SUB ended
    // neither SUB's parent listing nor the walk.
    EXPECT_EQ(found.back(), "F Z.TXT") << "the walk went on";
}

TEST_F(Walk, EscUnwindsTheWholeWalk) {
    // The key is waiting before the walk starts, so the progress update for A.TXT can take it.
    // That update comes before the file is added, and the walk looks at abort_requested only after
    // fetching the next entry; A.TXT is therefore still recorded, while EMPTY, fetched next, is
    // not.
    headless_push_key(KEYWORD_ESC);
    progress_open();
    set_work_total(1'000'000);
    walk_directory(add_dir_entry(0, "C:"), "");
    EXPECT_EQ(abort_requested, 1);
    EXPECT_EQ(file_count, 1) << "the listing stops after the entry in hand, A.TXT";
    EXPECT_EQ(dir_count, 2) << "no subdirectory was entered";
    char cwd[81];
    dos_getcwd(cwd, sizeof cwd);
    EXPECT_STREQ(cwd, "C:\\");
}

}  // namespace
