// A directory kept open after a path went through it must not outlive what
// the path names: after a change on the way, the next open resolves afresh.
#include "platform/hostfs/kept_dirs.h"

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_test_support.h"

namespace {

using dostest::drive_option;

// Each case: drive C: is tree/N/drive with A\B\FILE.TXT; tree/N/outside
// is out of reach.
class KeptDirs : public ::testing::Test {
public:
    void TearDown() override { plat::dos_reset(); }

    void start_case(int n) {
        base = std::to_string(n) + "/";
        tree.dir(std::to_string(n));
        for (const char* dir : {"drive", "drive/A", "drive/A/B", "outside"}) tree.dir(base + dir);
        tree.file(base + "drive/A/B/FILE.TXT", "first");
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path(base + "drive"))}, tree.root()), "");
    }
    // The contents C:\A\B\FILE.TXT opens to, or "" when it does not open.
    std::string read_file() {
        FILE* file = dos_fopen("C:\\A\\B\\FILE.TXT", "rb");
        if (file == nullptr) return "";
        std::string text = dostest::slurp(file);
        std::fclose(file);
        return text;
    }
    void make_dir(const std::string& relative) { tree.dir(base + relative); }
    void make_file(const std::string& relative, const std::string& text) { tree.file(base + relative, text); }
    void move(const std::string& from, const std::string& to) {
        ASSERT_EQ(std::rename(tree.path(base + from).c_str(), tree.path(base + to).c_str()), 0) << from;
    }
    dostest::TempTree tree;
    std::string base;
};

TEST_F(KeptDirs, AChangeOnTheWayIsSeenByTheNextOpen) {
    struct Case {
        const char* what;
        std::function<void(KeptDirs&)> change;
        const char* now;  // what the path opens to afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"a directory on the way moved out of the drive", [](KeptDirs& t) { t.move("drive/A", "outside/A"); }, ""},
        {"the file's own directory moved out of the drive", [](KeptDirs& t) { t.move("drive/A/B", "outside/B"); },
         ""},
        {"a directory on the way replaced by another of that name",
         [](KeptDirs& t) {
             t.move("drive/A", "outside/A");
             t.make_dir("drive/A");
             t.make_dir("drive/A/B");
             t.make_file("drive/A/B/FILE.TXT", "second");
         },
         "second"},
        {"two directories swapped",
         [](KeptDirs& t) {
             t.make_dir("drive/C");
             t.make_dir("drive/C/B");
             t.make_file("drive/C/B/FILE.TXT", "other");
             t.move("drive/A", "drive/X");
             t.move("drive/C", "drive/A");
             t.move("drive/X", "drive/C");
         },
         "other"},
    };
    // clang-format on
    // A directory on the way is checked by its times until paths through
    // it have been checked often enough, then watched: the change comes
    // before, as and after the watches are set.
    int n = 0;
    for (const Case& c : cases) {
        for (int opens = 1; opens <= 12; ++opens) {
            SCOPED_TRACE(std::string(c.what) + ", after opens: " + std::to_string(opens));
            start_case(n++);
            for (int i = 0; i < opens; ++i) ASSERT_EQ(read_file(), "first");  // the directories are kept now
            c.change(*this);
            EXPECT_EQ(read_file(), c.now);
        }
    }
}

// Nothing changed: the kept directories answer, and each file is found.
TEST_F(KeptDirs, ManyOpensThroughOneDirectoryFindEachFile) {
    start_case(0);
    for (int i = 0; i < 300; ++i) make_file("drive/A/B/F" + std::to_string(i) + ".TXT", std::to_string(i));
    for (int i = 0; i < 300; ++i) {
        const std::string path = "C:\\A\\B\\F" + std::to_string(i) + ".TXT";
        FILE* file = dos_fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(dostest::slurp(file), std::to_string(i));
        std::fclose(file);
    }
}

}  // namespace
