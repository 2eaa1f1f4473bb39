// --keep: the JSON host list marks, in each group, the copy the rule keeps
// among the files it names, so that a script may delete the others; never
// in a list made by names, whose groups hold no copies.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_table_writes.h"
#include "core/identify_state.h"
#include "core/identify_state_writes.h"
#include "core/output_state.h"
#include "output/host_list.h"
#include "output/list_fixture.h"

namespace {

using namespace listtest;

// Group 1: four copies of other dates and path lengths.  Group 2: two, the
// first replaced once listed, so the host list names only the second.
class HostListKeep : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        std::filesystem::create_directory(host("SUBDIR"));
        const std::pair<const char*, int> files[] = {{"SUBDIR/A.TXT", 2001}, {"BB.TXT", 1990}, {"C.TXT", 2005},
                                                     {"DD.TXT", 2020},       {"E.TXT", 1995},  {"SUBDIR/F.TXT", 1995}};
        for (const auto& [name, year] : files) {
            write_host(host(name), "same bytes");
            const std::time_t when = local_time(year, 6, 15, 12, 0, 0);
            const utimbuf times{when, when};
            ASSERT_EQ(utime(host(name).c_str(), &times), 0) << name;
        }
        char* real = realpath(drive_c().c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        real_c_ = real;
        std::free(real);
        list_path_ = (root_ / "dupes.jsonl").string();
        make_list({listed_by_search("A.TXT", "C:\\SUBDIR\\", 1), listed_by_search("BB.TXT", "C:\\", 1),
                   listed_by_search("C.TXT", "C:\\", 1), listed_by_search("DD.TXT", "C:\\", 1),
                   listed_by_search("E.TXT", "C:\\", 2), listed_by_search("F.TXT", "C:\\SUBDIR\\", 2)});
        write_host(root_ / "new", "same bytes");
        std::filesystem::rename(root_ / "new", host("E.TXT"));
        writable::list_by_content = 1;
        reset_output_state();
    }

    std::string written(const std::string& rule) {
        headless_host_list(list_path_, false, rule);
        EXPECT_TRUE(write_host_list()) << rule << ": " << headless_exit_notes();
        return read_host_file(list_path_);
    }

    // For each line, the host path (below drive C:) of the one file marked.
    std::vector<std::string> kept_paths(const std::string& text) const {
        std::vector<std::string> kept;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = text.substr(at, end - at);
            const size_t mark = line.find(",\"keep\":true}");
            EXPECT_NE(mark, std::string::npos) << line;
            EXPECT_EQ(line.find("\"keep\"", mark + 2), std::string::npos) << "one mark a group: " << line;
            const std::string path_start = "{\"path\":\"" + real_c_ + "/";
            const size_t path = line.rfind(path_start, mark);
            if (mark == std::string::npos || path == std::string::npos) continue;
            const size_t from = path + path_start.size();
            kept.push_back(line.substr(from, line.find('"', from) - from));
        }
        return kept;
    }

    std::string real_c_;
    std::string list_path_;
};

TEST_F(HostListKeep, EachRuleMarksItsCopyAmongTheFilesNamed) {
    const std::string unmarked = written("");
    ASSERT_EQ(unmarked.find("keep"), std::string::npos);
    ASSERT_EQ(unmarked.find("E.TXT"), std::string::npos) << "the replaced file is left out";
    const struct {
        const char* rule;
        std::vector<std::string> kept;
    } cases[] = {
        {"first", {"SUBDIR/A.TXT", "SUBDIR/F.TXT"}},
        {"oldest", {"BB.TXT", "SUBDIR/F.TXT"}},
        {"newest", {"DD.TXT", "SUBDIR/F.TXT"}},
        {"shortest", {"C.TXT", "SUBDIR/F.TXT"}},  // C:\C.TXT
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        std::string text = written(c.rule);
        EXPECT_EQ(kept_paths(text), c.kept);
        for (size_t mark; (mark = text.find(",\"keep\":true")) != std::string::npos;) text.erase(mark, 12);
        EXPECT_EQ(text, unmarked) << "the mark is all that differs";
    }
}

// Marks missing from a list made by names would read as "delete them all":
// the host list is not written, and neither then is the list file.
TEST_F(HostListKeep, AListMadeByNamesIsRefusedAndTheOldFileStays) {
    write_host(list_path_, "the old host list\n");
    writable::list_by_content = 0;
    headless_host_list(list_path_, false, "oldest");
    EXPECT_FALSE(write_host_list());
    EXPECT_EQ(read_host_file(list_path_), "the old host list\n");
    EXPECT_EQ(headless_exit_notes(),
              "koz: --keep keeps one of each group's copies, and a list made by names (not /m=alias) has none: the "
              "host list " +
                  list_path_ + " was not written.\n");
    writable::dup_count = 0;
    EXPECT_TRUE(write_host_list()) << "with nothing listed there is nothing to mark";
    EXPECT_EQ(read_host_file(list_path_), "");
}

TEST_F(HostListKeep, ARuleThePlatformDoesNotKnowWritesNothing) {
    write_host(list_path_, "the old host list\n");
    headless_host_list(list_path_, false, "eldest");
    EXPECT_FALSE(write_host_list());
    EXPECT_EQ(read_host_file(list_path_), "the old host list\n");
    EXPECT_EQ(headless_exit_notes(),
              "koz: --keep=eldest is no rule: the host list " + list_path_ + " was not written.\n");
}

}  // namespace
