#include "identify/name_identify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "core/tag_state.h"
#include "core/tag_state_writes.h"
#include "identify/gap_sort.h"
#include "identify/identify_test_support.h"
#include "support/program_fixture.h"
#include "ui/progress.h"

namespace {

TEST(SortEstimate, SumsTheSquaresOverTheGaps) {
    struct Case {
        uint32_t n;
        uint64_t estimate;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 13}, Case{10, 170}}) {
        EXPECT_EQ(sort_work_estimate(c.n), c.estimate) << c.n;
    }
    EXPECT_EQ(sort_work_through(10, 2), 25u + 64u);
    // A million files: far beyond 32 bits, held without wrapping.
    EXPECT_GT(sort_work_estimate(1'000'000), uint64_t{1} << 32);
}

class NameIdentify : public ::testing::Test {
protected:
    void SetUp() override {
        start_program_screen();
        writable::current_drive = 2;
        drive_c_ = add_dir_entry(0, "C:");
        sub_ = add_dir_entry(drive_c_, "SUB");
    }
    // Each a file of its own, unless it is given the file id of another.
    void add(const char* name, int32_t dir = 0, uint64_t file_id = 0) {
        FindRecord found{};
        std::strcpy(found.name, name);
        add_file_entry(dir ? dir : drive_c_, &found.attrib, DosFileId{file_id ? file_id : ++last_file_id_, 1});
    }
    void identify() {
        build_index();
        sort_by_name();
        identify_by_name();
    }
    int32_t drive_c_ = 0, sub_ = 0;
    uint64_t last_file_id_ = 1000;
};

TEST_F(NameIdentify, EqualNamesFormGroupsInNameOrder) {
    int32_t drive_d = add_dir_entry(0, "D:");
    add("README");
    add("A.EXE");
    add("README.TXT");
    add("README", sub_);
    add("A.COM");
    add("ONLY.ONE");
    writable::current_drive = 3;
    add("README", drive_d);
    add("ZZ", drive_d);
    writable::current_drive = 2;
    add("ZZ");
    identify();
    EXPECT_EQ(listed_with_groups(), (std::vector<std::string>{"README#1", "README#1", "README#1", "ZZ#2", "ZZ#2"}));
    EXPECT_EQ(group_count, 2);
    EXPECT_EQ(file_at(FileIndex[0])->group, 0u) << "A.COM is alone";
    EXPECT_EQ(headless_screen_row(5).substr(15, 6), "5     ") << "Dup Files";
}

// Hard links are one file: a group keeps one name of each file, and names
// of one file alone are no group.
TEST_F(NameIdentify, NamesOfOneFileAreNoDuplicates) {
    const int32_t a = add_dir_entry(drive_c_, "A");
    const int32_t b = add_dir_entry(drive_c_, "B");
    const int32_t c = add_dir_entry(drive_c_, "C");
    add("X.TXT", a, 1);
    add("Y.TXT", b, 1);
    add("Y.TXT", c, 2);
    add("Z.TXT", a, 3);
    add("Z.TXT", b, 3);
    add("Z.TXT", c, 3);
    add("W.TXT", a, 4);
    add("W.TXT", b, 4);
    add("W.TXT", c, 5);
    add("W.TXT", sub_, 4);
    identify();
    EXPECT_EQ(listed_with_groups(), (std::vector<std::string>{"W.TXT#1", "W.TXT#1", "Y.TXT#2", "Y.TXT#2"}));
    std::vector<uint64_t> ids;
    for (int32_t k = 0; k < dup_count; ++k) ids.push_back(uint64_t{listed_file(k)->file_id.inode});
    EXPECT_EQ(ids[0] == 4 ? ids[1] : ids[0], 5u) << "W.TXT: one name of file 4 and the other file";
    EXPECT_EQ(ids[2] + ids[3], 3u) << "Y.TXT: files 1 and 2";
    EXPECT_EQ(file_count, 10) << "every name is still counted";
}

TEST_F(NameIdentify, IdentificationClearsTagsAndOldGroups) {
    add("X");
    add("X");
    add("Y");
    build_index();
    writable_file_at(FileIndex[2])->flags |= FLAG_TAGGED;
    writable_file_at(FileIndex[2])->group = 7;
    writable::tagged_count = 1;
    sort_by_name();
    identify_by_name();
    for (int32_t i = 0; i < file_count; ++i) EXPECT_EQ(file_at(FileIndex[i])->flags & FLAG_TAGGED, 0);
    EXPECT_EQ(tagged_count, 0);
    EXPECT_EQ(listed_with_groups(), (std::vector<std::string>{"X#1", "X#1"}));
}

TEST_F(NameIdentify, NoIndexNoWork) {
    writable::dup_count = 5;
    identify_by_name();
    sort_by_name();
    EXPECT_EQ(dup_count, 0);
    add("ONE");
    identify();
    EXPECT_EQ(dup_count, 0) << "a single file makes no comparison";
    EXPECT_EQ(work_total, 1);
}

// The same sort written plainly over the names themselves: what the list
// shows must be exactly the order it gives, equal names included.
std::vector<int32_t> reference_sort(std::vector<int32_t> index) {
    auto name = [](int32_t offset) { return file_at(offset)->name; };
    uint32_t n = static_cast<uint32_t>(index.size());
    for (uint32_t gap = n / 2; gap > 0; gap /= 2) {
        for (bool exchanged = true; exchanged;) {
            exchanged = false;
            for (uint32_t i = 0; i + gap < n; ++i) {
                if (std::strcmp(name(index[i]), name(index[i + gap])) > 0) {
                    std::swap(index[i], index[i + gap]);
                    exchanged = true;
                }
            }
        }
    }
    return index;
}

TEST_F(NameIdentify, TheSortMakesExactlyTheExchangesOfTheNames) {
    std::mt19937 random(20261220);
    for (int round = 0; round < 20; ++round) {
        table_reset();
        drive_c_ = add_dir_entry(0, "C:");
        int files = 1 + static_cast<int>(random() % 400);
        for (int i = 0; i < files; ++i) {
            // Few distinct names, so that many are equal; some are prefixes.
            std::string name(1 + random() % 3, 'A');
            for (char& c : name) c = static_cast<char>('A' + random() % 3);
            if (random() % 4 == 0) name += ".TX";
            add(name.c_str());
        }
        build_index();
        std::vector<int32_t> expected = reference_sort(std::vector<int32_t>(FileIndex, FileIndex + file_count));
        sort_by_name();
        ASSERT_EQ(std::vector<int32_t>(FileIndex, FileIndex + file_count), expected) << "round " << round;
    }
}

// Work beyond 32 bits (20,000 files) is fed to the bar scaled down below
// 2^32 / 100, and a finished sort has fed all of it: the bar is full.
TEST_F(NameIdentify, TheSortFeedsTheBarScaledFiguresUpToTheWhole) {
    constexpr int files = 20'000;
    ASSERT_GT(sort_work_estimate(files), uint64_t{1} << 32);
    for (int i = 0; i < files; ++i) add("SAME.TXT");  // one pass a gap: nothing to exchange
    build_index();
    sort_by_name();
    EXPECT_GT(work_total, 0);
    EXPECT_LT(work_total, (int64_t{1} << 32) / 100);
    EXPECT_EQ(work_done, work_total);
    EXPECT_EQ(bar_length, 50);
}

TEST_F(NameIdentify, EscDuringTheSortStopsItAtOnce) {
    for (int i = 0; i < 50; ++i) add(i % 2 ? "B" : "A");
    build_index();
    headless_push_key(KEYWORD_ESC);
    sort_by_name();
    EXPECT_EQ(abort_requested, 1);
    EXPECT_EQ(headless_screen_row(11).substr(14, 5), std::string(5, ' ')) << "progress window hidden";
}

TEST_F(NameIdentify, EscDuringGroupingStopsIt) {
    add("B");
    add("B");
    add("A");
    add("A");
    build_index();
    sort_by_name();
    // The grouping feeds the display at every base: the key is seen at the
    // first one, before any group is formed.
    headless_push_key(KEYWORD_ESC);
    identify_by_name();
    EXPECT_EQ(abort_requested, 1);
    EXPECT_EQ(dup_count, 0);
}

}  // namespace
