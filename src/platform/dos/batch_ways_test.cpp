// A batch's ways to its directories: a canonical path gives the directory
// its names lead to, with the host names on the way; any other text gives
// none, and is then looked up as any path is.
#include "platform/hostfs/batch_ways.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/hostfs/dos_resolve.h"

namespace {

using dostest::drive_option;

class BatchWaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.dir("Long Name");
        tree.dir("Long Name/inner");
        tree.dir("sub");
        tree.file("sub/file.txt", "x");
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.root())}, tree.root()), "");
        FindRecord found{};
        for (const char* listed : {"C:\\*.*", "C:\\LONGNA~1\\*.*", "C:\\LONGNA~1\\INNER\\*.*", "C:\\SUB\\*.*"})
            ASSERT_EQ(dos_find_first(listed, FA_DIREC, &found), 0) << listed;  // cached, as a scan leaves them
    }
    void TearDown() override { plat::dos_reset(); }

    // The host path of the way's directory below the root, "-" for no way.
    std::string host_path(plat::BatchWays& ways, const char* prefix) {
        const int32_t at = ways.find(prefix);
        if (at < 0) return "-";
        char path[64];
        return ways.host_path(at, "", path, sizeof path) ? path : "(no room)";
    }

    dostest::TempTree tree;
};

TEST_F(BatchWaysTest, ACanonicalPathLeadsToItsDirectoryAndNoOtherTextDoes) {
    if (!plat::beneath_paths(plat::mapped_drive(2)->root.get())) GTEST_SKIP() << "no openat2";
    const struct {
        const char* prefix;
        const char* host_path;
    } cases[] = {
        {"C:\\", ""},
        {"C:\\LONGNA~1\\INNER\\", "Long Name/inner/"},
        {"C:\\LONGNA~1\\", "Long Name/"},
        {"C:\\SUB\\", "sub/"},
        {"C:\\SUB\\", "sub/"},  // found again
        {"c:\\sub\\", "-"},
        {"C:\\sub\\", "-"},
        {"C:\\SUB", "-"},
        {"C:\\SUB\\.\\", "-"},
        {"C:\\SUB\\..\\SUB\\", "-"},
        {"C:\\\\SUB\\", "-"},
        {"C:SUB\\", "-"},
        {"SUB\\", "-"},
        {"C:\\SUB\\FILE.TXT\\", "-"},  // a file
        {"C:\\NOWHERE\\", "-"},
        {"D:\\", "-"},  // no such drive
        {"C:\\XSUB\\", "-"},
    };
    plat::BatchWays ways;
    for (const auto& c : cases) EXPECT_EQ(host_path(ways, c.prefix), c.host_path) << c.prefix;
    const int32_t inner = ways.find("C:\\LONGNA~1\\INNER\\");
    ASSERT_GE(inner, 0);
    EXPECT_EQ(ways.parent(inner), ways.find("C:\\LONGNA~1\\"));
    EXPECT_EQ(ways.listing(inner), plat::cached_listing(ways.key(inner)));
    char path[32];
    ASSERT_TRUE(ways.host_path(inner, "x.txt", path, 22));
    EXPECT_STREQ(path, "Long Name/inner/x.txt");
    EXPECT_FALSE(ways.host_path(inner, "x.txt", path, 21)) << "no room for the terminating zero";
}

}  // namespace
