// Nothing outside a drive can be reached, and only files and directories
// of the drive's own filesystem are shown, with openat2 and without it.
#include "platform/hostfs/dos_resolve.h"

#include <fcntl.h>

#include <chrono>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_test_support.h"

namespace {

using dostest::drive_option;
using dostest::find_names;
using Names = std::vector<std::string>;

// With this mask a search gives directories and hidden files besides the plain ones; with 0 it
// gives no directories, which is why SUB is not expected where 0 is used.
constexpr int kAll = FA_HIDDEN | FA_SYSTEM | FA_DIREC;

// Drive C: is tree/drive; tree/outside holds what must stay out of reach.
class Confinement : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        tree.dir("drive");
        // Upper-case host names: a name the drive shows is the host's own,
        // so creating it again can only mean opening that very entry.
        tree.dir("drive/SUB");
        tree.file("drive/SUB/INSIDE.TXT", "inside");
        tree.file("drive/DATA.TXT", "data");
        tree.dir("outside");
        tree.file("outside/secret.txt", "secret");
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path("drive"))}, tree.root()), "");
        // Set explicitly for both values, so the calls of a test body do not depend on what an
        // earlier test left.
        plat::use_openat_fallback(GetParam());
    }
    void TearDown() override { plat::dos_reset(); }

    // Every way of reaching a DOS path fails, and nothing outside changed.
    void expect_unreachable(const std::string& path) {
        SCOPED_TRACE(path);
        EXPECT_EQ(dos_open_read(path.c_str()), -1);
        EXPECT_EQ(dos_access(path.c_str(), 0), -1);
        EXPECT_EQ(dos_fopen(path.c_str(), "rb"), nullptr);
        // An append could extend the file and the delete below could remove it, so the secret is
        // read last: it must survive both.
        EXPECT_EQ(dos_fopen(path.c_str(), "at"), nullptr);
        EXPECT_EQ(dos_unlink(path.c_str()), -1);
        FindRecord record{};
        EXPECT_NE(dos_find_first(path.c_str(), kAll, &record), 0);
        EXPECT_EQ(tree.read("outside/secret.txt"), "secret");
    }

    dostest::TempTree tree;
};

TEST_P(Confinement, TypedPathsNeverLeaveTheDrive) {
    // A path that climbs above the drive's root fails instead of stopping at the root. The last
    // one would end at a file of the drive itself and is still refused, because it goes by way of
    // the parent.
    for (const char* path :
         {"..\\OUTSIDE\\SECRET.TXT", "C:\\..\\OUTSIDE\\SECRET.TXT", "\\..\\..\\..\\ETC\\PASSWD",
          "SUB\\..\\..\\OUTSIDE\\SECRET.TXT", "/etc/passwd", "C:/tmp", "..", "C:..\\DRIVE\\DATA.TXT"})
        expect_unreachable(path);
    EXPECT_EQ(dos_chdir(".."), -1);
    EXPECT_EQ(dos_chdir("\\SUB\\..\\.."), -1);
    EXPECT_EQ(dostest::cwd_of(dostest::C), "C:\\");
}

TEST_P(Confinement, ALinkPlantedInThePathIsNeverFollowed) {
    tree.link(tree.path("outside"), "drive/LINKDIR");
    tree.link(tree.path("outside/secret.txt"), "drive/LINK.TXT");
    // Relative to drive/SUB, two steps up is the top of the tree, so this link gets outside
    // without an absolute path.
    tree.link("../../outside/secret.txt", "drive/SUB/RELATIVE.TXT");
    EXPECT_EQ(find_names("*.*", kAll), (Names{"DATA.TXT", "SUB"}));
    EXPECT_EQ(find_names("SUB\\*.*", 0), Names{"INSIDE.TXT"});
    expect_unreachable("LINKDIR\\SECRET.TXT");
    expect_unreachable("LINK.TXT");
    expect_unreachable("SUB\\RELATIVE.TXT");
    EXPECT_EQ(dos_chdir("LINKDIR"), -1);
    EXPECT_TRUE(tree.exists("drive/LINK.TXT")) << "not even the link is deleted";
}

// The names were listed (and cached) before they were swapped for links.
TEST_P(Confinement, ANameSwappedForALinkAfterListingIsRefused) {
    ASSERT_EQ(find_names("*.*", kAll), (Names{"DATA.TXT", "SUB"}));
    ASSERT_EQ(dos_chdir("SUB"), 0);
    ASSERT_EQ(dos_chdir("\\"), 0);

    // The real entries move out and links take their names, so a name remembered from the listing
    // now leads outside: it has to be checked again when it is used.
    ASSERT_EQ(rename(tree.path("drive/SUB").c_str(), tree.path("moved").c_str()), 0);
    tree.link(tree.path("outside"), "drive/SUB");
    ASSERT_EQ(rename(tree.path("drive/DATA.TXT").c_str(), tree.path("moved.txt").c_str()), 0);
    tree.link(tree.path("outside/secret.txt"), "drive/DATA.TXT");

    expect_unreachable("SUB\\SECRET.TXT");
    expect_unreachable("DATA.TXT");
    EXPECT_EQ(dos_fopen("DATA.TXT", "wt"), nullptr);
    EXPECT_EQ(dos_chdir("SUB"), -1);
    // The open with "wt" came after the last check in expect_unreachable, and would have emptied
    // the secret had it followed the link.
    EXPECT_EQ(tree.read("outside/secret.txt"), "secret");
    EXPECT_EQ(find_names("*.*", kAll), Names{});
}

TEST_P(Confinement, OnlyRegularFilesAndDirectoriesAreShown) {
    tree.fifo("drive/pipe");
    tree.socket_file("drive/socket");
    // This link and the next lead to entries inside the drive and are hidden all the same: being a
    // link is enough.
    tree.link("SUB", "drive/dirlink");
    tree.link("DATA.TXT", "drive/filelink");
    tree.link("nowhere", "drive/dangling");
    EXPECT_EQ(find_names("*.*", kAll), (Names{"DATA.TXT", "SUB"}));
    for (const char* name : {"PIPE", "SOCKET", "DIRLINK", "FILELINK", "DANGLING"}) {
        EXPECT_EQ(dos_access(name, 0), -1) << name;
        EXPECT_EQ(dos_open_read(name), -1) << name;
        EXPECT_EQ(dos_chdir(name), -1) << name;
    }
}

TEST_P(Confinement, AFileSwappedForAFifoNeitherBlocksNorOpens) {
    ASSERT_EQ(find_names("*.*", 0), Names{"DATA.TXT"});
    ASSERT_EQ(unlink(tree.path("drive/DATA.TXT").c_str()), 0);
    tree.fifo("drive/DATA.TXT");
    // A blocking open of a fifo waits until the other end is opened, which nothing here does. The
    // limit catches a wait that ends by itself; one that does not would hang the test.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dos_open_read("DATA.TXT"), -1);
    EXPECT_EQ(dos_fopen("DATA.TXT", "wt"), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The last line of defence, for a name changed between listing and opening.
TEST_P(Confinement, OpeningBeneathRefusesLinksAndSpecialFiles) {
    tree.link(tree.path("outside"), "drive/linkdir");
    tree.link(tree.path("outside/secret.txt"), "drive/link.txt");
    tree.fifo("drive/pipe");
    // open_beneath is called directly, with host names and no listing before it, so its own checks
    // have to do the refusing.
    const plat::Drive& drive = *plat::mapped_drive(dostest::C);
    // directory is the kind the caller expects. SUB with O_RDONLY and DATA.TXT with O_PATH are
    // real entries that the kernel would open; the wrong kind alone makes them fail. linkdir is
    // tried without O_DIRECTORY too, because an O_PATH open can yield the link itself instead of
    // an error.
    const struct {
        const char* name;
        int flags;
        bool directory;
        bool opens;
    } cases[] = {
        {"SUB", O_PATH | O_DIRECTORY, true, true},
        {"DATA.TXT", O_RDONLY | O_NONBLOCK, false, true},
        {"linkdir", O_PATH | O_DIRECTORY, true, false},
        {"linkdir", O_PATH, true, false},
        {"link.txt", O_RDONLY | O_NONBLOCK, false, false},
        {"link.txt", O_WRONLY | O_APPEND | O_NONBLOCK, false, false},
        {"pipe", O_RDONLY | O_NONBLOCK, false, false},
        {"SUB", O_RDONLY, false, false},
        {"DATA.TXT", O_PATH, true, false},
        {"..", O_PATH | O_DIRECTORY, true, false},
    };
    for (const auto& c : cases) {
        struct stat st {};
        plat::UniqueFd fd(plat::open_beneath(drive.root.get(), c.name, c.flags, 0, drive.volume, c.directory, st));
        EXPECT_EQ(fd.valid(), c.opens) << c.name << " flags " << c.flags;
    }
    EXPECT_EQ(tree.read("outside/secret.txt"), "secret");
}

// Runs each test twice, false with openat2 and true with the fallback, so both must refuse the
// same things.
INSTANTIATE_TEST_SUITE_P(OpenCalls, Confinement, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OpenatFallback" : "Openat2"; });

}  // namespace
