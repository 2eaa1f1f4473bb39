// The other names of a file the walk listed (its hard links) are never
// opened: the walk's identities tell them.  Only where the first name can
// no longer be opened as that file do the others take its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "identify/content_identify.h"
#include "identify/identify_test_support.h"
#include "platform/runtime/seams.h"
#include "support/scratch_dir.h"

namespace {

std::mutex opened_mutex;
std::set<std::string> opened;  // DOS paths, by any thread

void note_open(plat::HoldPoint where, const char* dos_path, int64_t) {
    if (where != plat::HoldPoint::open_file || dos_path == nullptr) return;
    std::lock_guard lock(opened_mutex);
    opened.insert(dos_path);
}

struct Case {
    const char* what;
    int others;       // files of the same size, each its own bytes: 0 makes a run read side by side
    bool first_gone;  // the first name removed after the walk, before the identification
};

// The listed names, in no order, and their groups.
std::set<std::string> listed_set() {
    const std::vector<std::string> listed = listed_with_groups();
    return {listed.begin(), listed.end()};
}

// Which of A and B comes first in the index.
std::string first_of_a_and_b() {
    for (int32_t i = 0; i < file_count; ++i) {
        const std::string name = file_at(FileIndex[i])->name;
        if (name == "A" || name == "B") return name;
    }
    return "";
}

class SecondNames : public ::testing::Test {
protected:
    void SetUp() override { root_ = make_scratch_dir("koz-second-names"); }
    void TearDown() override {
        plat::seams().hold = nullptr;
        std::system(("rm -rf " + root_).c_str());
    }
    void write(const std::string& name, const std::string& content) {
        std::ofstream(root_ + "/" + name, std::ios::binary) << content;
    }
    // A, and B another name of it, C a copy; the others after them.
    void make_tree(int others) {
        write("a", "same");
        ASSERT_EQ(link((root_ + "/a").c_str(), (root_ + "/b").c_str()), 0);
        write("c", "same");
        char name[16], content[16];
        for (int i = 0; i < others; ++i) {
            std::snprintf(name, sizeof name, "q%03d", i);
            std::snprintf(content, sizeof content, "%04d", i);
            write(name, content);
        }
    }
    std::string root_;
};

TEST_F(SecondNames, AreNeverOpenedUnlessTheFirstNameCannotBe) {
    const Case cases[] = {
        {"a run of a few, read side by side", 0, false},
        {"a run of many, read for digests", 40, false},
        {"a run of a few, the first name gone", 0, true},
        {"a run of many, the first name gone", 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf " + root_ + "/*").c_str());
        make_tree(c.others);
        scan_drive_c(root_);
        sort_by_size();
        const std::string first = first_of_a_and_b();
        const std::string second = first == "A" ? "B" : "A";
        if (c.first_gone) std::remove((root_ + "/" + (first == "A" ? "a" : "b")).c_str());
        opened.clear();
        identify_by_content_held(note_open);
        const std::string kept = c.first_gone ? second : first;
        EXPECT_EQ(listed_set(), (std::set<std::string>{kept + "#1", "C#1"}));
        if (!c.first_gone) {
            EXPECT_EQ(opened.count("C:\\" + second), 0u) << "the second name was opened";
        }
    }
}

// A file's two names alone in their size are no pair to read.
TEST_F(SecondNames, TwoNamesOfOneFileAreNoPairToRead) {
    write("a", "alone");
    ASSERT_EQ(link((root_ + "/a").c_str(), (root_ + "/b").c_str()), 0);
    scan_drive_c(root_);
    opened.clear();
    sort_by_size();
    identify_by_content_held(note_open);
    EXPECT_TRUE(listed_with_groups().empty());
    EXPECT_TRUE(opened.empty()) << *opened.begin();
}

}  // namespace
