// A kept path trusts its parent while the parent's watch count is the one it
// recorded: a count must move with every change, and must never be met
// again once the watch is released, whatever number the next watch gets.
#include "platform/hostfs/dir_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/hostfs/hostfs_test_support.h"

namespace {

class DirWatch : public ::testing::Test {
public:
    void SetUp() override {
        for (const char* dir : {"a", "b"}) tree.dir(dir);
        for (const char* dir : {"a", "b"}) {
            fds.push_back(open(tree.path(dir).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            ASSERT_GE(fds.back(), 0) << dir;
        }
    }
    void TearDown() override {
        plat::forget_watches();
        for (int fd : fds) close(fd);
    }
    // A watch of directory i; inotify is there wherever the tests run.
    int watch(size_t i) {
        const int wd = plat::watch_directory(fds[i]);
        if (wd < 0) ADD_FAILURE() << "no watch for directory " << i;
        return wd;
    }
    dostest::TempTree tree;
    std::vector<int> fds;
};

TEST_F(DirWatch, ACountMovesWithEachChangeAndOnlyThen) {
    const int a = watch(0);
    const int b = watch(1);
    ASSERT_TRUE(a >= 0 && b >= 0);
    plat::take_watch_events();
    const uint64_t a_before = plat::watch_changes(a);
    const uint64_t b_before = plat::watch_changes(b);
    EXPECT_NE(a_before, b_before) << "two directories never share a count";
    tree.file("a/new.txt");
    plat::take_watch_events();
    EXPECT_NE(plat::watch_changes(a), a_before);
    EXPECT_EQ(plat::watch_changes(b), b_before) << "no change in b";
}

TEST_F(DirWatch, ACountIsNeverMetAgainAfterItsWatchIsReleased) {
    struct Case {
        const char* what;
        size_t again;  // the directory watched after the release
    };
    const Case cases[] = {{"the same directory watched again", 0}, {"another directory", 1}};
    for (const Case& c : cases) {
        const int first = watch(0);
        ASSERT_GE(first, 0) << c.what;
        plat::take_watch_events();
        const uint64_t recorded = plat::watch_changes(first);
        plat::unwatch_directory(first);
        const int next = watch(c.again);
        ASSERT_GE(next, 0) << c.what;
        plat::take_watch_events();
        EXPECT_NE(plat::watch_changes(next), recorded) << c.what;
        EXPECT_NE(plat::watch_changes(first), recorded) << c.what << ": the released number";
        plat::unwatch_directory(next);
    }
}

TEST_F(DirWatch, AWatchHeldTwiceStaysUntilBothLetGo) {
    const int one = watch(0);
    const int two = watch(0);
    ASSERT_TRUE(one >= 0 && two >= 0);
    EXPECT_EQ(one, two) << "inotify gives one directory one watch";
    plat::take_watch_events();
    const uint64_t recorded = plat::watch_changes(one);
    plat::unwatch_directory(one);
    tree.file("a/new.txt");
    plat::take_watch_events();
    EXPECT_NE(plat::watch_changes(two), recorded) << "the other user still sees changes";
    EXPECT_NE(plat::watch_changes(two), 0u);
}

}  // namespace
