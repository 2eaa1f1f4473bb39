// Listings read ahead of a walk: each serves one search, and only while its
// directory is as it was read.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/headless.h"
#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/helper_threads.h"
#include "platform/hostfs/listing_prefetch.h"

namespace {

using dostest::drive_option;
using Names = std::vector<std::string>;

constexpr int kWalkMask = FA_HIDDEN | FA_SYSTEM | FA_DIREC;

class PrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::set_helper_threads(2);
        tree.dir("sub");
        tree.file("sub/a.c", "a");
        tree.dir("sub/deep");
        tree.dir("other");
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.root())}, tree.root()), "");
    }
    void TearDown() override {
        headless_hold_clock(false);
        plat::dos_reset();
    }

    // The root searched as a walk does, and all read ahead that it queued.
    void search_root_and_wait() {
        FindRecord record{};
        ASSERT_EQ(dos_find_first("C:\\*.*", kWalkMask, &record), 0);
        plat::wait_for_prefetch_idle();
    }

    Names names_in(const char* pattern) {
        Names names;
        FindRecord record{};
        for (int r = dos_find_first(pattern, kWalkMask, &record); r == 0; r = dos_find_next(&record))
            names.push_back(record.name);
        return names;
    }

    dostest::TempTree tree;
};

TEST_F(PrefetchTest, AListingReadAheadServesOneSearchOfItsDirectory) {
    const uint64_t before = plat::listing_reads();
    search_root_and_wait();
    // The root, and below it SUB, SUB\DEEP and OTHER.
    EXPECT_EQ(plat::listing_reads() - before, 4u);

    EXPECT_EQ(names_in("C:\\SUB\\*.*"), (Names{".", "..", "A.C", "DEEP"}));
    EXPECT_EQ(names_in("C:\\SUB\\DEEP\\*.*"), (Names{".", ".."}));
    EXPECT_EQ(plat::listing_reads() - before, 4u);
    // Taken once: the next search reads the directory as it is now, and
    // what is below it ahead once more.
    EXPECT_EQ(names_in("C:\\SUB\\*.*"), (Names{".", "..", "A.C", "DEEP"}));
    plat::wait_for_prefetch_idle();
    EXPECT_EQ(plat::listing_reads() - before, 6u);
}

// A search for one name (is the list file's name a directory?) is no walk:
// nothing below its directory is read ahead.
TEST_F(PrefetchTest, ASearchForOneNameReadsNothingAhead) {
    const uint64_t before = plat::listing_reads();
    FindRecord record{};
    ASSERT_EQ(dos_find_first("C:\\SUB", kWalkMask, &record), 0);
    plat::wait_for_prefetch_idle();
    EXPECT_EQ(plat::listing_reads() - before, 1u);  // C:\ alone
}

// Batch reads end the idle workers; the next walk is read ahead as before.
TEST_F(PrefetchTest, WorkersEndedWhileIdleStartAgainWithTheNextWalk) {
    for (int walk = 0; walk < 3; ++walk) {
        SCOPED_TRACE(walk);
        plat::clear_listing_cache();
        const uint64_t before = plat::listing_reads();
        search_root_and_wait();
        EXPECT_EQ(plat::listing_reads() - before, 4u);  // C:\ and, ahead, SUB, SUB\DEEP, OTHER
        plat::retire_idle_prefetchers();
        plat::retire_idle_prefetchers();  // none left to end
        EXPECT_EQ(names_in("C:\\SUB\\*.*"), (Names{".", "..", "A.C", "DEEP"}));
    }
}

// The cache keeps names only: the sizes a search reports are its own
// listing's, whether read ahead, read for it, or read while another search
// of the directory goes on.
TEST_F(PrefetchTest, EverySearchReportsSizesWhateverItsListingWasReadFor) {
    tree.file("sub/b.c", "bbb");
    auto sizes_in = [](const char* pattern) {
        std::vector<int64_t> sizes;
        FindRecord record{};
        for (int r = dos_find_first(pattern, kWalkMask, &record); r == 0; r = dos_find_next(&record))
            sizes.push_back(record.size);
        return sizes;
    };
    const std::vector<int64_t> expected{0, 0, 1, 3, 0};  // ".", "..", A.C, B.C, DEEP
    search_root_and_wait();
    EXPECT_EQ(sizes_in("C:\\SUB\\*.*"), expected) << "read ahead";
    EXPECT_EQ(sizes_in("C:\\SUB\\*.*"), expected) << "read for the search, with the listing cached";
    FindRecord outer{};
    ASSERT_EQ(dos_find_first("C:\\SUB\\B.C", kWalkMask, &outer), 0);
    EXPECT_EQ(sizes_in("C:\\SUB\\*.*"), expected) << "beside another search";
    EXPECT_EQ(int64_t{outer.size}, 3);
    FindRecord again = outer;
    EXPECT_EQ(dos_find_next(&again), DOSERR_NO_MORE_FILES);
    EXPECT_EQ(sizes_in("C:\\SUB\\A.C"), (std::vector<int64_t>{1}));
}

// A change made to the tree, and the names SUB then holds.
struct TreeChange {
    const char* change;
    void (*make)(const dostest::TempTree&);
    Names expected;
};

// SUB moved aside as GONE, a new SUB with one file in its place.
void replace_sub(const dostest::TempTree& t) {
    std::rename(t.path("sub").c_str(), t.path("gone").c_str());
    t.dir("sub");
    t.file("sub/new.txt");
}

TEST_F(PrefetchTest, ADirectoryChangedAfterItWasReadAheadIsReadAgain) {
    const TreeChange cases[] = {
        // one after the other
        {"a file added", [](const dostest::TempTree& t) { t.file("sub/b.c"); }, {".", "..", "A.C", "B.C", "DEEP"}},
        {"a file removed",
         [](const dostest::TempTree& t) { std::remove(t.path("sub/a.c").c_str()); },
         {".", "..", "B.C", "DEEP"}},
        {"the directory replaced", replace_sub, {".", "..", "NEW.TXT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        search_root_and_wait();
        c.make(tree);
        EXPECT_EQ(names_in("C:\\SUB\\*.*"), c.expected);
    }
}

// A change into a directory takes the descriptor reading ahead opened it by
// when its parent's listing shows the entry as it was; with the clock moved
// on past every change (no listing racy), that is the way taken.
TEST_F(PrefetchTest, ADirectoryEnteredAfterItWasReadAheadIsTheOneNowUnderItsName) {
    const TreeChange cases[] = {
        // one after the other
        {"nothing", [](const dostest::TempTree&) {}, {".", "..", "A.C", "DEEP"}},
        {"the directory replaced", replace_sub, {".", "..", "NEW.TXT"}},
        {"the directory swapped with another, read ahead as well",
         [](const dostest::TempTree& t) {
             std::rename(t.path("sub").c_str(), t.path("swap").c_str());
             std::rename(t.path("gone").c_str(), t.path("sub").c_str());
             std::rename(t.path("swap").c_str(), t.path("gone").c_str());
         },
         {".", "..", "A.C", "DEEP"}},
    };
    // Held ahead of the real one, the clock sees every change long past,
    // and nothing read ahead grows old.
    headless_hold_clock(true);
    headless_advance_clock(10'000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_EQ(dos_chdir("C:\\"), 0);
        search_root_and_wait();
        c.make(tree);
        ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
        EXPECT_EQ(names_in("*.*"), c.expected);
    }
}

// More siblings than may wait read at once: each is read ahead all the
// same, as the walk takes the ones before it.
TEST_F(PrefetchTest, EverySiblingOfAWideDirectoryIsReadAhead) {
    constexpr int kSiblings = 400;
    char name[32];
    for (int i = 0; i < kSiblings; ++i) {
        std::snprintf(name, sizeof name, "sub/d%03d", i);
        tree.dir(name);
    }
    headless_hold_clock(true);  // nothing read ahead grows old
    search_root_and_wait();
    FindRecord record{};
    ASSERT_EQ(dos_find_first("C:\\SUB\\*.*", kWalkMask, &record), 0);
    for (int i = 0; i + 1 < kSiblings; ++i) {
        std::snprintf(name, sizeof name, "C:\\SUB\\D%03d\\*.*", i);
        EXPECT_EQ(names_in(name), (Names{".", ".."})) << name;
    }
    plat::wait_for_prefetch_idle();
    const uint64_t before = plat::listing_reads();
    std::snprintf(name, sizeof name, "C:\\SUB\\D%03d\\*.*", kSiblings - 1);
    EXPECT_EQ(names_in(name), (Names{".", ".."}));
    EXPECT_EQ(plat::listing_reads() - before, 0u) << "the last sibling was read ahead";
}

// A walk as the program's: depth first, into paths DOS can keep.
int walk(const std::string& dos) {
    int visited = 1;
    FindRecord record{};
    for (int r = dos_find_first((dos + "\\*.*").c_str(), kWalkMask, &record); r == 0; r = dos_find_next(&record)) {
        const std::string name = record.name;
        const std::string below = dos + "\\" + name;
        if ((record.attrib & FA_DIREC) && name != "." && name != ".." && below.size() <= 67) visited += walk(below);
    }
    return visited;
}

TEST_F(PrefetchTest, AWalkReadsEachDirectoryOnceAndNoneItCannotEnter) {
    // C:\SUB\DEEP and 7 levels of "\DDDDDDD" make 67 characters, all DOS
    // keeps: the 8th and 9th are not walked.
    std::string path = "sub/deep";
    for (int level = 0; level < 9; ++level) {
        path += "/ddddddd";
        tree.dir(path);
    }
    const uint64_t before = plat::listing_reads();
    EXPECT_EQ(walk("C:"), 11);
    plat::wait_for_prefetch_idle();
    EXPECT_EQ(plat::listing_reads() - before, 11u);
}

}  // namespace
