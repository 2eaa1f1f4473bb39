// Critical errors, disk free space, and the break settings.
#include <sys/statvfs.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/dos_test_support.h"

namespace {

using dostest::C;
using dostest::count_critical;
using dostest::critical_calls;
using dostest::D;
using dostest::drive_option;
using dostest::find_names;
using Names = std::vector<std::string>;

// C:, the current drive, loses its host directory after it has been mapped, while D: keeps its
// own. The order matters: a directory already missing when the drives are mapped is refused, so
// the removal comes last, with the counter at zero and the counting hook already set.
class RootRemoved : public ::testing::Test {
protected:
    void SetUp() override {
        tree.dir("gone");
        tree.dir("kept");
        tree.file("kept/file.txt", "still here");
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path("gone")), drive_option('D', tree.path("kept"))},
                                      tree.path("gone")),
                  "");
        critical_calls = 0;
        dos_set_critical_error_hook(count_critical);
        ASSERT_EQ(rmdir(tree.path("gone").c_str()), 0);
    }
    void TearDown() override { plat::dos_reset(); }
    dostest::TempTree tree;
};

// Each entry tells whether its call failed in the form that call uses: an error code, -1 or a null
// pointer. The loop then wants exactly one hook call per entry and DOSERR_NOT_READY as the last
// error. A call that raised the critical error twice, say once while resolving and once while
// opening, would add 2 and fail here.
TEST_F(RootRemoved, EveryCallOnTheDriveIsACriticalErrorAndFails) {
    const struct {
        const char* what;
        std::function<bool()> fails;
        // clang-format off
    } calls[] = {
        {"find-first", [] { FindRecord r{}; return dos_find_first("*.*", 0x16, &r) == DOSERR_NOT_READY; }},
        {"find-first by drive", [] { FindRecord r{}; return dos_find_first("C:\\X\\*.*", 0, &r) == DOSERR_NOT_READY; }},
        {"chdir", [] { return dos_chdir("C:\\") == -1; }},
        {"working directory", [] { char cwd[81]; return dos_getcwd(cwd, sizeof cwd) == -1; }},
        {"open", [] { return dos_open_read("C:FILE.TXT") == -1; }},
        {"create", [] { return dos_fopen("C:\\NEW.LOG", "wt") == nullptr; }},
        {"access", [] { return dos_access("C:\\", 0) == -1; }},
        {"delete", [] { return dos_unlink("C:FILE.TXT") == -1; }},
        {"disk free", [] { DiskFree f{}; return dos_get_disk_free(C + 1, &f) == -1 && f.sectors_per_cluster == 0xFFFF; }},
    };
    // clang-format on
    for (const auto& call : calls) {
        const int before = critical_calls;
        EXPECT_TRUE(call.fails()) << call.what;
        EXPECT_EQ(critical_calls, before + 1) << call.what;
        EXPECT_EQ(dos_last_error(), DOSERR_NOT_READY) << call.what;
    }
}

TEST_F(RootRemoved, TheRestOfTheStateStaysIntact) {
    FindRecord record{};
    EXPECT_EQ(dos_find_first("*.*", 0, &record), DOSERR_NOT_READY);
    EXPECT_EQ(dos_get_drive(), C);
    EXPECT_EQ(dostest::cwd_of(D), "D:\\");
    // Selecting a mapped drive does not probe its root, so it works even on C:. The result is the
    // number of drive letters, 26, and not a success flag.
    EXPECT_EQ(dos_set_drive(C), 26);
    EXPECT_EQ(dos_get_drive(), C);

    // Taken again after the failing search above, so that the last check counts just the calls on
    // D:.
    const int before = critical_calls;
    EXPECT_EQ(find_names("D:*.*", 0), Names{"FILE.TXT"});
    const int handle = dos_open_read("D:\\FILE.TXT");
    EXPECT_GE(handle, 0);
    dos_close(handle);
    ASSERT_EQ(dos_chdir("D:\\"), 0);
    DiskFree free_space{};
    // The disk call numbers drives from 1 and keeps 0 for the current one, while D counts from 0
    // for A:, hence the + 1.
    EXPECT_EQ(dos_get_disk_free(D + 1, &free_space), 0);
    EXPECT_EQ(critical_calls, before) << "drive D: is fine";
}

TEST(DiskFree, FiguresComeFromStatvfsOfTheRoot) {
    dostest::TempTree tree;
    ASSERT_EQ(dostest::map_drives({drive_option('E', tree.root())}, tree.root()), "");
    struct statvfs fs {};
    ASSERT_EQ(statvfs(tree.root().c_str(), &fs), 0);

    // E: is the one drive mapped, so it is also the current one and both numbers must give the
    // same figures.
    for (int drive : {0, dostest::E + 1}) {  // 0: the current drive
        DiskFree figures{};
        ASSERT_EQ(dos_get_disk_free(drive, &figures), 0);
        EXPECT_EQ(figures.bytes_per_sector, 512);
        // A fragment of 4096 bytes makes 8 sectors per cluster; one smaller than 512 bytes still
        // makes 1.
        EXPECT_EQ(figures.sectors_per_cluster, std::max<int64_t>(1, fs.f_frsize / 512));
        const int64_t cluster = figures.bytes_per_sector * figures.sectors_per_cluster;
        EXPECT_EQ(figures.total_clusters * cluster / 512, static_cast<int64_t>(fs.f_blocks * fs.f_frsize / 512));
        // Others may write to the same disk meanwhile.
        const double avail_bytes = static_cast<double>(fs.f_bavail) * fs.f_frsize;
        EXPECT_NEAR(static_cast<double>(figures.avail_clusters * cluster), avail_bytes,
                    avail_bytes * 0.01 + 64.0 * 1024 * 1024);
        EXPECT_LE(figures.avail_clusters, figures.total_clusters);
    }
    // There is no fixture here to tear down, so the mapping is dropped by hand before the next
    // test.
    plat::dos_reset();
}

TEST(DiskFree, InvalidDrivesReportTheDosMarker) {
    dostest::TempTree tree;
    ASSERT_EQ(dostest::map_drives({drive_option('C', tree.root())}, tree.root()), "");
    for (int drive : {1, 2, 4, 27, -1}) {  // A:, B:, D:, beyond Z:
        // Filled with ones, so that the 0xFFFF marker can only have come from the call.
        DiskFree figures{1, 1, 1, 1};
        EXPECT_EQ(dos_get_disk_free(drive, &figures), -1) << drive;
        EXPECT_EQ(figures.sectors_per_cluster, 0xFFFF) << drive;
    }
    plat::dos_reset();
}

int break_calls = 0;
int count_break() { return ++break_calls; }

TEST(DosBreak, SettingsAndHookAreKeptUntilReset) {
    plat::dos_reset();
    break_calls = 0;
    EXPECT_FALSE(plat::dos_call_break_hook());
    dos_set_break_hook(count_break);
    EXPECT_TRUE(plat::dos_call_break_hook());
    EXPECT_EQ(break_calls, 1);
    dos_set_break_checking(0);
    EXPECT_EQ(dos_get_break_checking(), 0);
    dos_set_break_checking(1);
    EXPECT_EQ(dos_get_break_checking(), 1);
    plat::dos_reset();
    EXPECT_FALSE(plat::dos_call_break_hook());
}

}  // namespace
