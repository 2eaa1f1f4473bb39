#include "identify/content_identify.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/drive_state_writes.h"
#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "identify/content_digest.h"
#include "identify/identify_test_support.h"
#include "platform/headless.h"
#include "platform/hostfs/helper_threads.h"
#include "platform/runtime/seams.h"
#include "scan/drives.h"
#include "support/file_faults.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"
#include "ui/progress.h"

namespace {

std::string ab(size_t size, size_t differ_at = std::string::npos) {
    std::string content(size, 'a');
    if (differ_at < size) content[differ_at] = 'b';
    return content;
}

// Two files' bytes, and what a comparison of them gives.
struct PairCase {
    std::string a, b;
    int same;
    const char* what;
};

// Each case as C:\A and C:\B of the drive on root, then the check.
template <typename Check>
void for_each_pair(const std::string& root, std::span<const PairCase> cases, Check check) {
    for (const PairCase& c : cases) {
        std::ofstream(root + "/a", std::ios::binary) << c.a;
        std::ofstream(root + "/b", std::ios::binary) << c.b;
        check(c);
    }
}

TEST(CompareFiles, BytesAndEnds) {
    const std::string root = make_scratch_dir("koz-compare");
    ASSERT_EQ(headless_start({{{'C', root}}, "", false}), "");
    const PairCase cases[] = {
        {"", "", 1, "two empty files"},
        {ab(512), ab(512), 1, "exactly one first read"},
        {ab(1000), ab(1000, 700), 0, "differ in the second read"},
        {ab(100), ab(100, 0), 0, "differ in the first byte"},
        {ab(40000), ab(40000), 1, "several chunks"},
        {ab(40000), ab(40000, 39999), 0, "differ in the last byte"},
        {ab(600), ab(700), 0, "one ends first"},
    };
    for_each_pair(root, cases, [](const PairCase& c) {
        FILE* a = dos_fopen("C:\\A", "rb");
        FILE* b = dos_fopen("C:\\B", "rb");
        ASSERT_TRUE(a && b);
        EXPECT_EQ(compare_files(a, b), c.same) << c.what;
        EXPECT_EQ(compare_status, COMPARE_DONE);
        std::fclose(a);
        std::fclose(b);
    });
    FILE* a = dos_fopen("C:\\A", "rb");
    EXPECT_EQ(compare_files(a, nullptr), 0);
    EXPECT_EQ(compare_status, COMPARE_MISSING);
    std::fclose(a);
    std::system(("rm -rf " + root).c_str());
}

// A file whose reads fail is neither equal to the other nor different from
// it: which one failed is said.  A stream open for writing only fails
// every read, as a disk's bad sector would.
TEST(CompareFiles, AReadThatFailsIsToldForWhichFile) {
    const std::string root = make_scratch_dir("koz-compare");
    ASSERT_EQ(headless_start({{{'C', root}}, "", false}), "");
    std::ofstream(root + "/a", std::ios::binary) << ab(1000);
    std::ofstream(root + "/b", std::ios::binary) << ab(1000);
    for (bool first : {true, false}) {
        FILE* readable = dos_fopen(first ? "C:\\B" : "C:\\A", "rb");
        FILE* unreadable = dos_fopen(first ? "C:\\A" : "C:\\B", "ab");
        ASSERT_TRUE(readable && unreadable);
        EXPECT_EQ(first ? compare_files(unreadable, readable) : compare_files(readable, unreadable), 0);
        EXPECT_EQ(compare_status, first ? COMPARE_FIRST_UNREADABLE : COMPARE_SECOND_UNREADABLE);
        std::fclose(readable);
        std::fclose(unreadable);
    }
    std::system(("rm -rf " + root).c_str());
}

// The file id a search finds for the path.
DosFileId found_id(const char* path) {
    FindRecord found{};
    EXPECT_EQ(dos_find_first(path, 0, &found), 0) << path;
    return dos_find_file_id(&found);
}

TEST(CompareInTurns, BytesEndsAndWhichFileFailed) {
    const std::string root = make_scratch_dir("koz-turns");
    ASSERT_EQ(headless_start({{{'C', root}}, "", false}), "");
    constexpr size_t block = 256 * 1024;  // each read through an open of its own
    const PairCase cases[] = {
        {"", "", 1, "two empty files"},
        {ab(block), ab(block), 1, "exactly one block"},
        {ab(3 * block + 5), ab(3 * block + 5), 1, "several blocks"},
        {ab(3 * block + 5), ab(3 * block + 5, 2 * block + 1), 0, "differ in a later block"},
        {ab(block), ab(block + 1), 0, "one ends first, at a block's end"},
        {ab(100), ab(100, 99), 0, "differ in the last byte"},
    };
    for_each_pair(root, cases, [](const PairCase& c) {
        EXPECT_EQ(compare_in_turns("C:\\A", found_id("C:\\A"), "C:\\B", found_id("C:\\B")), c.same) << c.what;
    });
    // Two names of one file are no duplicates; a file gone is told by its place.
    ASSERT_EQ(link((root + "/a").c_str(), (root + "/l").c_str()), 0);
    EXPECT_EQ(compare_in_turns("C:\\A", found_id("C:\\A"), "C:\\L", found_id("C:\\L")), 0);
    const DosFileId b = found_id("C:\\B");
    std::remove((root + "/b").c_str());
    EXPECT_EQ(compare_in_turns("C:\\A", found_id("C:\\A"), "C:\\B", b), -4);
    EXPECT_EQ(compare_in_turns("C:\\B", b, "C:\\A", found_id("C:\\A")), -3);
    std::system(("rm -rf " + root).c_str());
}

// Files of one directory put into the table in a chosen index order.
class ContentIdentify : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-content");
        HeadlessConfig config;
        config.drives = {{'C', root_}};
        start_program_screen(config);
        writable::current_drive = 2;
        writable::cluster_bytes = 512;
    }
    void TearDown() override { std::system(("rm -rf " + root_).c_str()); }
    void write(const std::string& name, const std::string& content) {
        std::ofstream(root_ + "/" + name, std::ios::binary) << content;
    }
    // The index lists the files in the order given (the table keeps the
    // newest first, so they go in backwards).
    void table_of(const std::vector<std::string>& names) {
        int32_t drive = add_dir_entry(0, "C:");
        for (auto name = names.rbegin(); name != names.rend(); ++name) {
            FindRecord found{};
            ASSERT_EQ(dos_find_first(("C:\\" + *name).c_str(), 0x07, &found), 0) << *name;
            add_file_entry(drive, &found.attrib, dos_find_file_id(&found));
        }
        build_index();
    }
    std::vector<std::string> index_names() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < file_count; ++i) names.push_back(file_at(FileIndex[i])->name);
        return names;
    }
    void identify() {
        sort_by_size();
        identify_by_content();
    }
    void bar_moves_while_read(int files);
    std::string root_;
};

TEST_F(ContentIdentify, GroupsFollowTheBaseAndTheInsertionPoint) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;  // in index order
        std::vector<std::string> listed;
        std::vector<std::string> index_after;
        const char* what;
    };
    // clang-format off
    const Case cases[] = {
        {{{"E1", ""}, {"E2", ""}}, {"E1#1", "E2#1"}, {"E1", "E2"}, "two empty files"},
        {{{"X1", "xxxxxxxxxx"}, {"Y", "yyyyyyyyyy"}, {"X2", "xxxxxxxxxx"}},
         {"X1#1", "X2#1"}, {"X1", "X2", "Y"}, "X Y X: the third moves up, the second down"},
        {{{"P", "pppp"}, {"Q", "qqqq"}, {"R", "pppp"}, {"S", "qqqq"}},
         {"P#1", "R#1", "Q#2", "S#2"}, {"P", "R", "Q", "S"}, "P=R, Q=S"},
        {{{"P", "pppp"}, {"Q", "pppp"}, {"R", "rrrr"}, {"S", "pppp"}},
         {"P#1", "Q#1", "S#1"}, {"P", "Q", "R", "S"}, "P=Q=S: Q at the insertion point, S stays"},
        {{{"BIG", "0123456789"}, {"SMALL1", "ab"}, {"SMALL2", "ab"}, {"MID1", "abcd"}, {"MID2", "abcd"}},
         // The gap-2 pass exchanges BIG with SMALL2, then BIG with MID2.
         {"SMALL2#1", "SMALL1#1", "MID2#2", "MID1#2"}, {"SMALL2", "SMALL1", "MID2", "MID1", "BIG"},
         "groups in order of increasing size"},
    };
    // clang-format on
    for (const Case& c : cases) {
        table_reset();
        std::vector<std::string> names;
        for (const auto& [name, content] : c.files) {
            write(name, content);
            names.push_back(name);
        }
        table_of(names);
        identify();
        EXPECT_EQ(listed_with_groups(), c.listed) << c.what;
        EXPECT_EQ(index_names(), c.index_after) << c.what;
        for (const auto& [name, content] : c.files) std::remove((root_ + "/" + name).c_str());
    }
}

TEST_F(ContentIdentify, FilesThatCannotBeOpenedAreNotGrouped) {
    for (const char* name : {"A", "B", "C", "D"}) write(name, "same");
    table_of({"A", "B", "C", "D"});
    std::remove((root_ + "/A").c_str());  // the first base
    std::remove((root_ + "/C").c_str());  // a candidate
    identify();
    EXPECT_EQ(listed_with_groups(), (std::vector<std::string>{"B#1", "D#1"}));
}

TEST_F(ContentIdentify, ABaseThatCannotBeOpenedNeverMakesAGroupedFileABase) {
    // P, Q, S and V are alike; R goes before the grouping.  P groups Q, S
    // and V; the next base is R, which cannot be opened.  The base after it
    // must not be S, already grouped, or V would be listed twice.
    for (const char* name : {"P", "Q", "S", "V"}) write(name, "same");
    write("R", "else");
    table_of({"P", "Q", "R", "S", "V"});
    std::remove((root_ + "/R").c_str());
    identify();
    EXPECT_EQ(listed_with_groups(), (std::vector<std::string>{"P#1", "Q#1", "S#1", "V#1"}));
    EXPECT_EQ(group_count, 1);
}

TEST_F(ContentIdentify, HardLinksAreOneFile) {
    write("A", "linked");
    ASSERT_EQ(link((root_ + "/A").c_str(), (root_ + "/B").c_str()), 0);
    table_of({"A", "B"});
    identify();
    EXPECT_TRUE(listed_with_groups().empty()) << "two names of one file are no duplicates";

    table_reset();
    write("C", "linked");
    table_of({"A", "B", "C"});
    identify();
    EXPECT_EQ(listed_with_groups(), (std::vector<std::string>{"A#1", "C#1"}))
        << "the copy goes with the first name only";
}

TEST_F(ContentIdentify, EscAtTheFirstBaseStopsBeforeAnyGroup) {
    for (const char* name : {"A", "B"}) write(name, "same");
    table_of({"A", "B"});
    sort_by_size();
    headless_push_key(KEYWORD_ESC);
    identify_by_content();
    EXPECT_EQ(abort_requested, 1);
    EXPECT_EQ(dup_count, 0);
}

// Esc in the middle of reading two large files: what was confirmed before
// stays grouped, in order, and the pair left unread is no group.
std::atomic<bool> large_read{false};  // a helper reads far into a large file
std::atomic<bool> esc_taken{false};   // the main thread reads the Esc typed then
std::thread::id main_thread;          // which takes part in the reading too, and must not wait
void wait_for_esc_when_far(plat::HoldPoint where, const char*, int64_t offset) {
    if (where != plat::HoldPoint::read_file || offset < (int64_t{1} << 30)) return;
    if (std::this_thread::get_id() == main_thread || large_read.exchange(true)) return;
    while (!esc_taken) std::this_thread::yield();
}

TEST_F(ContentIdentify, EscKeepsTheGroupsFoundBeforeIt) {
    if (plat::helper_threads() == 0) GTEST_SKIP() << "one core: the reading has no helper to hold";
    write("A.TXT", "a\n");
    write("B.TXT", "a\n");
    for (const char* name : {"S1.BIN", "S2.BIN"}) {
        write(name, "");
        ASSERT_EQ(truncate((root_ + "/" + name).c_str(), off_t{20} << 30), 0);
    }
    // Added to the table first, as a walk adds them: the reading ahead,
    // directory by directory in the table's order, takes them first.
    table_of({"S1.BIN", "S2.BIN", "A.TXT", "B.TXT"});
    large_read = false;
    esc_taken = false;
    main_thread = std::this_thread::get_id();
    plat::seams().hold = wait_for_esc_when_far;
    headless_before_key([pushed = false](bool is_poll) mutable {
        if (is_poll && large_read && !pushed) {
            pushed = true;
            headless_push_key(KEYWORD_ESC);
        } else if (!is_poll && pushed) {
            esc_taken = true;
        }
    });
    {
        file_faults::Watchdog watchdog(std::chrono::seconds(60), "identification held for Esc");
        identify();
    }
    headless_before_key(nullptr);
    plat::seams().hold = nullptr;
    EXPECT_TRUE(esc_taken);
    EXPECT_EQ(abort_requested, 1);
    EXPECT_EQ(listed_with_groups(), (std::vector<std::string>{"A.TXT#1", "B.TXT#1"}));
}

// The signatures are read before the first base: Esc must not wait for
// them all.  Files left unread tell nothing of their twins.
TEST_F(ContentIdentify, EscStopsTheReadingAtOnce) {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
        names.push_back("F" + std::to_string(i));
        write(names.back(), std::string(100, static_cast<char>('a' + i % 3)));
    }
    table_of(names);
    sort_by_size();
    progress_open();
    set_work_total(file_count);  // as the grouping sets it
    headless_push_key(KEYWORD_ESC);
    digest_size_runs(0);
    EXPECT_EQ(abort_requested, 1);
    int told = 0;
    for (int32_t p = 0; p < file_count; ++p) {
        std::span<const int32_t> twins;
        told += possible_twins(FileIndex[p], twins) ? 1 : 0;
    }
    EXPECT_EQ(told, 0) << "files were read on after Esc";
    forget_digests();
}

// A file of a large run that could not be read leaves the others their
// twins, and itself a candidate of each: the grouping need not compare
// every pair of the run.  One gone since the scan is not counted as unread.
TEST_F(ContentIdentify, AFileNotReadLeavesTheOthersTheirTwins) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("F" + std::to_string(i));
        write(names.back(), std::string(100, i < 38 ? 'a' : 'b'));
    }
    table_of(names);
    std::remove((root_ + "/F5").c_str());
    sort_by_size();
    progress_open();
    digest_size_runs(0);
    int32_t gone = -1;
    for (int32_t p = 0; p < file_count; ++p) {
        if (std::string(file_at(FileIndex[p])->name) == "F5") gone = FileIndex[p];
    }
    for (int32_t p = 0; p < file_count; ++p) {
        if (FileIndex[p] == gone) continue;
        const std::string name = file_at(FileIndex[p])->name;
        std::span<const int32_t> twins;
        std::span<const int32_t> unread;
        ASSERT_TRUE(possible_twins(FileIndex[p], twins)) << name;
        EXPECT_EQ(twins.size(), name == "F38" || name == "F39" ? 2u : 37u) << name;
        ASSERT_TRUE(unread_of_run(FileIndex[p], unread)) << name;
        EXPECT_EQ(std::vector<int32_t>(unread.begin(), unread.end()), std::vector<int32_t>{gone});
    }
    forget_digests();
    identify_by_content();
    EXPECT_EQ(group_count, 2);
    EXPECT_EQ(dup_count, 37 + 2);
    EXPECT_EQ(files_not_read, 0) << "a file gone is nothing to read";
}

TEST_F(ContentIdentify, WorkIsTheClustersUpToTheBaseAndTheReadsBefore) {
    write("A", std::string(1500, 'a'));
    write("B", std::string(1500, 'b'));
    write("C", "");
    table_of({"A", "B", "C"});
    sort_by_size();
    identify_by_content();
    EXPECT_EQ(work_total, (3 + 3 + 0) + (3 + 3)) << "clusters of 512 bytes, and the pair compared before";
}

// The reads before the grouping take most of its time: the bar moves with
// them from the first files, and never back or past its end, whether the
// run is read side by side from the start (a few files) or first bytes
// first (more).  (Helpers off: each read ends before the next poll.)
TEST_F(ContentIdentify, TheBarMovesWhileTheFilesAreRead) {
    for (const int files : {12, 40}) {
        SCOPED_TRACE(std::to_string(files) + " files of one size");
        bar_moves_while_read(files);
    }
}

void ContentIdentify::bar_moves_while_read(int files) {
    table_reset();  // as a scan starts
    const unsigned helpers = plat::helper_threads();
    plat::set_helper_threads(0);
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) {
        names.push_back("F" + std::to_string(i));
        write(names.back(), std::to_string(i) + std::string(8000, 'x'));  // one size, other first bytes
    }
    table_of(names);
    sort_by_size();
    std::vector<int64_t> seen;  // work_done at each poll
    headless_before_key([&](bool is_poll) {
        if (is_poll) seen.push_back(work_done);
    });
    identify_by_content();
    headless_before_key(nullptr);
    plat::set_helper_threads(helpers);
    ASSERT_GT(seen.size(), static_cast<size_t>(files));
    EXPECT_GT(seen[static_cast<size_t>(files / 4)], 0) << "the bar stood still while the first files were read";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the bar went back";
    EXPECT_LE(seen.back(), work_total);
}

}  // namespace
