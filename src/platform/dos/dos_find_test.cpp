// find-first / find-next over a drive.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/hostfs/dir_listing.h"
#include "support/dos_stamp.h"

namespace {

using dostest::drive_option;
using dostest::find_names;
using dostest::utc;
using Names = std::vector<std::string>;

// The mask adds kinds of entry to the ordinary files, which come back even with mask 0; a
// read-only or archived file needs no bit of its own.
constexpr int kAllButLabels = FA_HIDDEN | FA_SYSTEM | FA_DIREC;

// Gives a test its own host tree as drive C:. The root holds six files and the directory SUB; SUB
// holds two files and the empty directory DEEP. The tables below count on exactly these entries,
// so a file added here changes many expected values.
class FindTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.file("README.TXT", "hello");
        tree.file("notes.md", "n");
        tree.file(".hidden");
        tree.file("prog.com");
        tree.file("PROG.EXE");
        tree.file("ro.txt");
        tree.mode("ro.txt", 0444);
        tree.dir("sub");
        tree.file("sub/b.c");
        // Made after b.c, so the expected order A.C, B.C cannot come from the order of creation.
        tree.file("sub/a.c");
        tree.dir("sub/deep");
        // Stamps are set last, because making an entry in a directory changes that directory's own
        // time: SUB must already hold its files, and the root (the empty path) must hold
        // everything.
        tree.mtime("README.TXT", utc(2024, 2, 29, 13, 45, 17));
        tree.mtime("sub", utc(2001, 2, 3, 4, 5, 6));
        tree.mtime("", utc(1999, 12, 31, 23, 59, 58));
        // An empty string means the mapping worked. A fatal failure in SetUp keeps the test's body
        // from running on a missing drive.
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.root())}, tree.root()), "");
    }
    // Runs before the members are destroyed, so the drives are let go while the tree still exists.
    void TearDown() override { plat::dos_reset(); }

    // DOS stamps carry no time zone; fixing the zone to UTC lets the utc() times above compare
    // directly with the expected dates and times.
    dostest::TimeZone zone{"UTC0"};
    dostest::TempTree tree;
};

// What a search has still to report, in clusters of 4 bytes: README.TXT
// holds 5 bytes, NOTES.MD one, the other files none.
TEST_F(FindTest, TotalsCountWhatTheSearchHasStillToReport) {
    struct Expected {
        int64_t directories, files, file_clusters;
    };
    // The entry now in the record still counts. After two find-next calls the record holds
    // PROG.COM, leaving PROG.COM, PROG.EXE, README.TXT and RO.TXT: four files, and two clusters
    // for README.TXT's 5 bytes. The entries "." and ".." are not counted: SUB shows one directory,
    // DEEP.
    const struct {
        const char* path;
        int mask;
        int nexts;  // find-next calls after find-first
        Expected totals;
    } cases[] = {
        {"*.*", kAllButLabels, 0, {1, 6, 3}},
        {"*.*", kAllButLabels, 2, {1, 4, 2}},
        {"*.*", kAllButLabels, 6, {1, 0, 0}},
        {"*.*", kAllButLabels, 7, {0, 0, 0}},
        {"*.*", 0, 0, {0, 5, 3}},
        {"R*.*", 0, 0, {0, 2, 2}},
        {"SUB\\*.*", kAllButLabels, 0, {1, 2, 0}},
        {"SUB\\*.*", kAllButLabels, 3, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        FindRecord record{};
        ASSERT_EQ(dos_find_first(c.path, c.mask, &record), 0) << c.path;
        // The result is ignored on purpose: the case with seven calls runs past the seventh and
        // last entry, and its totals must then be zero, not an error.
        for (int i = 0; i < c.nexts; ++i) dos_find_next(&record);
        FindTotals totals{};
        ASSERT_EQ(dos_find_totals(&record, 4, &totals), 0) << c.path << " " << c.nexts;
        EXPECT_EQ(totals.directories, c.totals.directories) << c.path << " " << c.nexts;
        EXPECT_EQ(totals.files, c.totals.files) << c.path << " " << c.nexts;
        EXPECT_EQ(totals.file_clusters, c.totals.file_clusters) << c.path << " " << c.nexts;
    }
    // Unlike a search that has run to its end, a zeroed record belongs to no search, and asking
    // for its totals fails.
    FindRecord none{};
    FindTotals totals{};
    EXPECT_EQ(dos_find_totals(&none, 4, &totals), DOSERR_NO_MORE_FILES) << "no search in the record";
}

// A drive over a directory of the filesystem /tmp is on is substituted.
TEST_F(FindTest, ADriveOverADirectoryIsSubstituted) {
    uint16_t attributes = 0;
    // Drives count from 1 for A:, so 3 is C: and 4 is D:; 0 stands for the current drive.
    ASSERT_EQ(dos_ioctl_drive_attributes(3, &attributes), 0);
    EXPECT_EQ(attributes, DRIVE_ATTR_SUBST);
    ASSERT_EQ(dos_ioctl_drive_attributes(0, &attributes), 0) << "the current drive";
    EXPECT_EQ(attributes, DRIVE_ATTR_SUBST);
    EXPECT_EQ(dos_ioctl_drive_attributes(4, &attributes), -1) << "no drive D:";
}

// Matching works on DOS names, whatever the case of the host name or pattern: .hidden is found as
// HIDDEN~1, and only with FA_HIDDEN. "." and ".." come first, need FA_DIREC, and do not appear in
// the root.
TEST_F(FindTest, ListsMatchesOfPatternAndMaskInDosNameOrder) {
    const struct {
        const char* path;
        int mask;
        Names expected;
        // clang-format off
    } cases[] = {
        {"*.*", 0, {"NOTES.MD", "PROG.COM", "PROG.EXE", "README.TXT", "RO.TXT"}},
        {"*.*", kAllButLabels,
         {"HIDDEN~1", "NOTES.MD", "PROG.COM", "PROG.EXE", "README.TXT", "RO.TXT", "SUB"}},
        {"*.*", FA_HIDDEN, {"HIDDEN~1", "NOTES.MD", "PROG.COM", "PROG.EXE", "README.TXT", "RO.TXT"}},
        {"*.*", FA_DIREC, {"NOTES.MD", "PROG.COM", "PROG.EXE", "README.TXT", "RO.TXT", "SUB"}},
        {"*.*", FA_RDONLY | FA_ARCH, {"NOTES.MD", "PROG.COM", "PROG.EXE", "README.TXT", "RO.TXT"}},
        {"PROG.*", 0, {"PROG.COM", "PROG.EXE"}},
        {"*.C??", 0, {"PROG.COM"}},
        {"?????.*", 0, {"NOTES.MD", "PROG.COM", "PROG.EXE", "RO.TXT"}},
        {"R*.T?T", 0, {"README.TXT", "RO.TXT"}},
        {"*", kAllButLabels, {"HIDDEN~1", "SUB"}},
        {"readme.txt", 0, {"README.TXT"}},
        {"C:\\SUB\\*.*", FA_DIREC, {".", "..", "A.C", "B.C", "DEEP"}},
        {"sub\\*.*", 0, {"A.C", "B.C"}},
        {"SUB\\*", FA_DIREC, {".", "..", "DEEP"}},
        {"sub\\?.c", FA_DIREC, {"A.C", "B.C"}},
        {"SUB\\DEEP\\*.*", FA_DIREC, {".", ".."}},
        {"SUB\\DEEP\\..\\..\\PROG.*", 0, {"PROG.COM", "PROG.EXE"}},
        {"\\*.*", FA_DIREC, {"NOTES.MD", "PROG.COM", "PROG.EXE", "README.TXT", "RO.TXT", "SUB"}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(find_names(c.path, c.mask), c.expected) << c.path;
}

TEST_F(FindTest, SearchesTheWorkingDirectoryOfTheDrive) {
    ASSERT_EQ(dos_chdir("SUB"), 0);
    EXPECT_EQ(find_names("*.*", 0), (Names{"A.C", "B.C"}));
    EXPECT_EQ(find_names("..\\*.MD", 0), Names{"NOTES.MD"});
    // A drive letter without a backslash after it starts from that drive's working directory, here
    // SUB, not from its root.
    EXPECT_EQ(find_names("C:*.C", 0), (Names{"A.C", "B.C"}));
}

TEST_F(FindTest, ReportsAttributesSizesAndStamps) {
    // "SUB\\." must carry SUB's own stamp and "SUB\\.." the root's, which is why SetUp gives the
    // two directories different times. Directories report size 0.
    const struct {
        const char* path;
        const char* name;
        uint8_t attrib;
        int64_t size;
        uint16_t date, time;  // date 0: not checked
    } cases[] = {
        {"README.TXT", "README.TXT", FA_ARCH, 5, dos_date(2024, 2, 29), dos_time(13, 45, 17)},
        {"RO.TXT", "RO.TXT", FA_ARCH | FA_RDONLY, 0, 0, 0},
        {"HIDDEN~1", "HIDDEN~1", FA_ARCH | FA_HIDDEN, 0, 0, 0},
        {"SUB", "SUB", FA_DIREC, 0, dos_date(2001, 2, 3), dos_time(4, 5, 6)},
        {"SUB\\.", ".", FA_DIREC, 0, dos_date(2001, 2, 3), dos_time(4, 5, 6)},
        {"SUB\\..", "..", FA_DIREC, 0, dos_date(1999, 12, 31), dos_time(23, 59, 58)},
    };
    for (const auto& c : cases) {
        FindRecord record{};
        ASSERT_EQ(dos_find_first(c.path, kAllButLabels, &record), 0) << c.path;
        EXPECT_STREQ(record.name, c.name);
        EXPECT_EQ(record.attrib, c.attrib) << c.path;
        EXPECT_EQ(int64_t{record.size}, c.size) << c.path;
        // Zero can mark an unchecked stamp because a real DOS date has a month and a day of at
        // least 1.
        if (c.date != 0) {
            EXPECT_EQ(record.date, c.date) << c.path;
            EXPECT_EQ(record.time, c.time) << c.path;
        }
    }
}

TEST_F(FindTest, FailsWithTheCodesDosGives) {
    const struct {
        const char* path;
        int mask;
        int error;
        // clang-format off
    } cases[] = {
        {"NOPE\\*.*", kAllButLabels, DOSERR_PATH_NOT_FOUND},
        {"README.TXT\\*.*", kAllButLabels, DOSERR_PATH_NOT_FOUND},
        {"..\\*.*", kAllButLabels, DOSERR_PATH_NOT_FOUND},
        {"*.XYZ", kAllButLabels, DOSERR_FILE_NOT_FOUND},
        {"SUB\\DEEP\\*.*", 0, DOSERR_FILE_NOT_FOUND},  // only "." and "..", not asked for
        {"bad name.*", kAllButLabels, DOSERR_FILE_NOT_FOUND},
        {"Q:*.*", kAllButLabels, DOSERR_INVALID_DRIVE},
    };
    // clang-format on
    FindRecord record{};
    // A missing directory, a file used as one, or a step above the root is a path error; a
    // directory that exists but has no match gives file not found. Find-first never answers "no
    // more files" here; that is left to find-next. The returned code and the last error must
    // agree.
    for (const auto& c : cases) {
        EXPECT_EQ(dos_find_first(c.path, c.mask, &record), c.error) << c.path;
        EXPECT_EQ(dos_last_error(), c.error) << c.path;
    }
}

TEST_F(FindTest, EndsWithNoMoreFilesAndStaysEnded) {
    FindRecord record{};
    ASSERT_EQ(dos_find_first("PROG.*", 0, &record), 0);
    ASSERT_EQ(dos_find_next(&record), 0);
    EXPECT_STREQ(record.name, "PROG.EXE");
    EXPECT_EQ(dos_find_next(&record), DOSERR_NO_MORE_FILES);
    EXPECT_EQ(dos_find_next(&record), DOSERR_NO_MORE_FILES);
    EXPECT_STREQ(record.name, "PROG.EXE") << "the last entry's data stays";

    FindRecord never_started{};
    EXPECT_EQ(dos_find_next(&never_started), DOSERR_NO_MORE_FILES);
    // A record filled with arbitrary bytes must end as quietly as a zeroed one, since callers may
    // pass a record they never started.
    std::memset(&never_started, 0xA5, sizeof never_started);
    EXPECT_EQ(dos_find_next(&never_started), DOSERR_NO_MORE_FILES);
}

TEST_F(FindTest, NestedSearchesInterleaveWithoutDisturbingEachOther) {
    FindRecord outer{}, inner{};
    Names outer_names, inner_names;
    int outer_result = dos_find_first("*.*", kAllButLabels, &outer);
    int inner_result = dos_find_first("SUB\\*.*", kAllButLabels, &inner);
    // The outer search has seven entries and the inner five, so the two alternate for five rounds
    // and the outer goes on alone for two more, after the inner has ended.
    while (outer_result == 0 || inner_result == 0) {
        if (outer_result == 0) {
            outer_names.emplace_back(outer.name);
            outer_result = dos_find_next(&outer);
        }
        if (inner_result == 0) {
            inner_names.emplace_back(inner.name);
            inner_result = dos_find_next(&inner);
        }
    }
    EXPECT_EQ(outer_names, find_names("*.*", kAllButLabels));
    EXPECT_EQ(inner_names, (Names{".", "..", "A.C", "B.C", "DEEP"}));
}

TEST_F(FindTest, ACopiedRecordContinuesOnItsOwn) {
    FindRecord original{};
    ASSERT_EQ(dos_find_first("*.*", 0, &original), 0);
    ASSERT_EQ(dos_find_next(&original), 0);
    // Copied while it holds PROG.COM, with three entries to come. The original then runs to its
    // end first, so neither its progress nor its ending may move or close the search for the copy.
    FindRecord copy = original;
    Names from_original, from_copy;
    while (dos_find_next(&original) == 0) from_original.emplace_back(original.name);
    while (dos_find_next(&copy) == 0) from_copy.emplace_back(copy.name);
    EXPECT_EQ(from_original, (Names{"PROG.EXE", "README.TXT", "RO.TXT"}));
    EXPECT_EQ(from_copy, from_original);
}

TEST_F(FindTest, ASearchPushedOutByManyOthersReportsNoMoreFiles) {
    FindRecord old_search{};
    ASSERT_EQ(dos_find_first("*.*", 0, &old_search), 0);
    // Enough later searches to push the first out of the table. They look in another directory, so
    // a record wrongly joined to one of them would show a name from SUB instead of NOTES.MD.
    std::vector<FindRecord> others(300);
    for (FindRecord& other : others) ASSERT_EQ(dos_find_first("SUB\\*.C", 0, &other), 0);
    EXPECT_EQ(dos_find_next(&old_search), DOSERR_NO_MORE_FILES);
    EXPECT_STREQ(old_search.name, "NOTES.MD") << "never another search's entry";
    ASSERT_EQ(dos_find_next(&others.back()), 0);
    EXPECT_STREQ(others.back().name, "B.C");
}

// The walk of a deep tree keeps one live search per level.
TEST_F(FindTest, ARecursiveWalkFortyLevelsDeepSeesEveryEntry) {
    std::string host = "sub/deep";
    for (int level = 0; level < 40; ++level) {
        host += "/d";
        tree.dir(host);
        tree.file(host + "/a" + std::to_string(level));
    }
    Names seen;
    std::function<void(const std::string&)> walk = [&](const std::string& dir) {
        FindRecord record{};
        for (int r = dos_find_first((dir + "*.*").c_str(), kAllButLabels, &record); r == 0;
             r = dos_find_next(&record)) {
            const std::string name = record.name;
            // Following "." or ".." would send the walk back into the same directories without
            // end.
            if (name == "." || name == "..") continue;
            seen.push_back(dir + name);
            // The record belongs to this call and its search is resumed after the deeper walk
            // returns, so at the bottom 41 searches are live: DEEP's and one for each of the 40
            // levels.
            if (record.attrib & FA_DIREC) walk(dir + name + "\\");
        }
    };
    walk("\\SUB\\DEEP\\");
    // Each level adds one directory and one file. A file sorts before the D beside it, so
    // directory and file alternate: seen[0] is ...\D, seen[1] ...\D\A0, seen[2] ...\D\D.
    ASSERT_EQ(seen.size(), 80u);
    std::string expected_dir = "\\SUB\\DEEP\\D";
    for (int level = 0; level < 40; ++level) {
        EXPECT_EQ(seen[2 * level], expected_dir);
        EXPECT_EQ(seen[2 * level + 1], expected_dir + "\\A" + std::to_string(level));
        expected_dir += "\\D";
    }
}

// The walk changes into each directory, lists it, and changes back: the
// host reads each directory once, however deep the path it resolves.
TEST_F(FindTest, AWalkOfTheDriveReadsEachDirectoryOnce) {
    for (const char* dir : {"sub/deep/x", "sub/deep/x/y", "two", "two/a", "two/b", "two/b/c"}) tree.dir(dir);
    int directories = 0;
    std::function<void(const std::string&)> walk = [&](const std::string& path) {
        ++directories;
        // A failed ASSERT returns only from this call of the lambda; the callers go on.
        ASSERT_EQ(dos_chdir(path.c_str()), 0) << path;
        FindRecord record{};
        for (int r = dos_find_first("*.*", kAllButLabels, &record); r == 0; r = dos_find_next(&record)) {
            const std::string name = record.name;
            if (!(record.attrib & FA_DIREC) || name == "." || name == "..") continue;
            // "C:\\" has three characters and already ends in a backslash; a longer path needs one
            // added.
            walk((path.size() > 3 ? path + "\\" : path) + name);
            ASSERT_EQ(dos_chdir(path.c_str()), 0) << path;
        }
    };
    // The counter runs on from earlier reads, so only the difference counts. Nine directories are
    // expected: the root, SUB, DEEP and the six made above.
    const uint64_t reads_before = plat::listing_reads();
    walk("C:\\");
    EXPECT_EQ(directories, 9);
    EXPECT_EQ(plat::listing_reads() - reads_before, 9u);
}

TEST_F(FindTest, EachSearchSeesTheDirectoryAsItIsNow) {
    EXPECT_EQ(find_names("N*.*", 0), Names{"NOTES.MD"});
    // Made right after a listing, perhaps within the same clock tick, so the directory's time
    // alone may not show the change.
    tree.file("new.txt", "12345678");
    tree.file("notes.md", "grown to a longer text");
    EXPECT_EQ(find_names("N*.*", 0), (Names{"NEW.TXT", "NOTES.MD"}));
    FindRecord record{};
    ASSERT_EQ(dos_find_first("NOTES.MD", 0, &record), 0);
    // The length of the new text; the size must be the file's present one, not the 1 byte it had
    // when first listed.
    EXPECT_EQ(int64_t{record.size}, 22);
}

}  // namespace
