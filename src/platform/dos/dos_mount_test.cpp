// Drives and mounts: bind mounts of one tree, mounts inside a drive,
// read-only and full filesystems.  Needs a private mount namespace.
#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_test_support.h"

namespace {

using dostest::C;
using dostest::count_critical;
using dostest::critical_calls;
using dostest::drive_option;
using dostest::find_names;
using Names = std::vector<std::string>;

// Each test builds its mounts under tree; mounted records their paths in the order made, for
// TearDown to undo.
class MountTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Mounts made here vanish with the process's own namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "no private mount namespace here";
        tree.dir("a");
        tree.dir("a/inner");
        tree.file("a/inner/file.txt", "x");
    }
    // Runs after a skipped SetUp too, when mounted is still empty. The drives are dropped first;
    // then the mounts go newest first, since a later one may depend on an earlier one, and
    // MNT_DETACH takes a mount away even while something still uses it.
    void TearDown() override {
        plat::dos_reset();
        for (auto it = mounted.rbegin(); it != mounted.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    }
    void bind(const std::string& from, const std::string& to, bool read_only = false) {
        tree.dir(to);
        ASSERT_EQ(mount(tree.path(from).c_str(), tree.path(to).c_str(), nullptr, MS_BIND, nullptr), 0);
        // Recorded before the remount below, so that a mount whose remount fails is still undone.
        mounted.push_back(tree.path(to));
        if (read_only) {
            // Linux ignores MS_RDONLY in the call that makes a bind mount; it takes this second
            // call, a remount, to make it read-only. The source directory stays writable.
            ASSERT_EQ(mount(nullptr, tree.path(to).c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
        }
    }
    void tmpfs(const std::string& to, const char* options) {
        tree.dir(to);
        ASSERT_EQ(mount("tmpfs", tree.path(to).c_str(), "tmpfs", 0, options), 0);
        mounted.push_back(tree.path(to));
    }

    dostest::TempTree tree;
    std::vector<std::string> mounted;
};

TEST_F(MountTest, DrivesOverOneTreeThroughBindMountsAreRefused) {
    bind("a", "b");
    const std::string b = tree.path("b"), b_inner = tree.path("b/inner"), a = tree.path("a");
    // a and b are one directory under two paths, neither a prefix of the other, so comparing path
    // text would let all three refused pairs through.
    EXPECT_EQ(dostest::map_drives({drive_option('C', a), drive_option('D', b)}, tree.root()),
              "koz: --drive D=" + b + ": the same directory as drive C:");
    EXPECT_EQ(dostest::map_drives({drive_option('C', a), drive_option('D', b_inner)}, tree.root()),
              "koz: --drive D=" + b_inner + ": inside the directory of drive C:");
    EXPECT_EQ(dostest::map_drives({drive_option('C', tree.path("a/inner")), drive_option('D', b)}, tree.root()),
              "koz: --drive D=" + b + ": contains the directory of drive C:");
    tree.dir("other");
    EXPECT_EQ(dostest::map_drives({drive_option('C', b), drive_option('D', tree.path("other"))}, tree.root()), "");
}

TEST_F(MountTest, NoMountPointInsideADriveIsShownOrCrossed) {
    tmpfs("a/mnt", "size=64k");
    tree.file("a/mnt/elsewhere.txt");
    tree.dir("a/source");
    // mnt is another filesystem, but bound is on the drive's own: a matching device number does
    // not prove that no mount was crossed.
    bind("a/source", "a/bound");
    tree.file("a/source/twice.txt");
    ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path("a"))}, tree.root()), "");
    EXPECT_EQ(find_names("*.*", FA_DIREC), (Names{"INNER", "SOURCE"}));
    EXPECT_EQ(find_names("SOURCE\\*.*", 0), Names{"TWICE.TXT"});
    for (const char* path : {"MNT", "BOUND"}) EXPECT_EQ(dos_chdir(path), -1) << path;
    EXPECT_EQ(dos_open_read("MNT\\ELSEWHE~1.TXT"), -1);
    EXPECT_EQ(dos_open_read("BOUND\\TWICE.TXT"), -1);
}

// The path text puts the start directory inside C:, but a mount lies between, so it cannot become
// the drive's current directory.
TEST_F(MountTest, StartDirectoryBelowAMountIsTheRoot) {
    tmpfs("a/mnt", "size=64k");
    tree.dir("a/mnt/down");
    ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path("a"))}, tree.path("a/mnt/down")), "");
    EXPECT_EQ(dostest::cwd_of(C), "C:\\");
}

TEST_F(MountTest, WritingToAReadOnlyFilesystemIsACriticalError) {
    bind("a", "ro", true);
    ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path("ro"))}, tree.root()), "");
    // The counter outlives a test, so it starts from zero here. The counts below add up: one call
    // for each refused create, append and delete, none for the read.
    critical_calls = 0;
    dos_set_critical_error_hook(count_critical);

    EXPECT_EQ(dos_fopen("NEW.LOG", "wt"), nullptr);
    EXPECT_EQ(critical_calls, 1);
    EXPECT_EQ(dos_fopen("INNER\\FILE.TXT", "at"), nullptr);
    EXPECT_EQ(critical_calls, 2);
    EXPECT_EQ(dos_unlink("INNER\\FILE.TXT"), -1);
    EXPECT_EQ(critical_calls, 3);
    const int handle = dos_open_read("INNER\\FILE.TXT");
    EXPECT_GE(handle, 0) << "reading is fine";
    dos_close(handle);
    EXPECT_EQ(critical_calls, 3);
    EXPECT_TRUE(tree.exists("a/inner/file.txt"));
}

TEST_F(MountTest, DiskFreeOfAKnownFilesystem) {
    tmpfs("small", "size=4m");
    // 4 MiB in clusters of 8 * 512 = 4096 bytes is 1024 clusters, and this file of 1 MiB takes 256
    // of them.
    tree.file("small/one-meg", std::string(1 << 20, 'x'));
    ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path("small"))}, tree.root()), "");
    DiskFree figures{};
    // C counts drives from 0 for A, the call from 1.
    ASSERT_EQ(dos_get_disk_free(C + 1, &figures), 0);
    EXPECT_EQ(figures.bytes_per_sector, 512);
    EXPECT_EQ(figures.sectors_per_cluster, 8);  // tmpfs fragments are 4096 bytes
    EXPECT_EQ(figures.total_clusters, 1024);
    EXPECT_EQ(figures.avail_clusters, 1024 - 256);
}

TEST_F(MountTest, AFullDiskFailsTheStreamWithoutACriticalError) {
    tmpfs("small", "size=64k");
    ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path("small"))}, tree.root()), "");
    critical_calls = 0;
    dos_set_critical_error_hook(count_critical);
    FILE* out = dos_fopen("LIST.LOG", "wt");
    ASSERT_NE(out, nullptr);
    bool failed = false;
    // Each entry is 12 characters, 13 bytes once stored with CR LF, so 10000 of them come to
    // 130000 bytes, well over the 65536 that fit. The stream buffers, so the failure may not show
    // before fclose: both results count, and fclose runs either way.
    for (int i = 0; i < 10000 && !failed; ++i) failed = std::fprintf(out, "entry %05d\n", i) < 0;
    failed |= std::fclose(out) != 0;
    EXPECT_TRUE(failed);
    EXPECT_EQ(dos_last_error(), 39);  // disk full
    EXPECT_EQ(critical_calls, 0);
}

// A filesystem's own root is a drive of its own; a directory of one, a
// bind mount of a directory included, is substituted: its disk figures
// are the whole filesystem's.
TEST_F(MountTest, OnlyAFilesystemsOwnRootIsNotSubstituted) {
    tmpfs("fs", "size=64k");
    tree.dir("fs/inner");
    bind("fs/inner", "bound");
    bind("fs", "whole");
    const struct {
        const char* dir;
        uint16_t attributes;
    } cases[] = {
        {"fs", 0}, {"whole", 0}, {"fs/inner", DRIVE_ATTR_SUBST}, {"bound", DRIVE_ATTR_SUBST}, {"a", DRIVE_ATTR_SUBST},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path(c.dir))}, tree.root()), "") << c.dir;
        // Starts with all bits set, so that an expected 0 must have been written by the call.
        uint16_t attributes = 0xFFFF;
        ASSERT_EQ(dos_ioctl_drive_attributes(3, &attributes), 0) << c.dir;
        EXPECT_EQ(attributes, c.attributes) << c.dir;
    }
}

}  // namespace
