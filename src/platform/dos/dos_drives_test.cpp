// Drive options, the start drive and directory, and working directories.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_test_support.h"

namespace {

using dostest::C;
using dostest::cwd_of;
using dostest::D;
using dostest::drive_option;
using dostest::E;
using dostest::map_drives;

// Two sibling directories, one nested in the first, a plain file and a symbolic link give the raw
// material for drive options. Nothing is mapped here: each test maps what it needs, and the
// teardown drops it again.
class DriveOptions : public ::testing::Test {
protected:
    void SetUp() override {
        tree.dir("a");
        tree.dir("a/inner");
        tree.dir("b");
        tree.file("plain.txt");
        tree.link(tree.path("a"), "link-to-a");
    }
    void TearDown() override { plat::dos_reset(); }
    std::string at(const std::string& relative) const { return tree.path(relative); }
    dostest::TempTree tree;
};

// Where two options clash, the message names the later one as it was typed, trailing slash and
// dots included, and refers to the earlier one by its letter. The comparison is between the real
// directories, so a link, a dot-dot or a relative path does not hide an overlap. A regular file is
// taken for a disk image and fails on its length.
TEST_F(DriveOptions, RefusesBadOptionsNamingTheOption) {
    const struct {
        const char* what;
        std::vector<plat::DriveOption> drives;
        std::string message;
        // clang-format off
    } cases[] = {
        {"digit", {drive_option('1', at("a"))},
         "koz: --drive 1=" + at("a") + ": the drive letter must be C to Z"},
        {"A: is never probed", {drive_option('A', at("a"))},
         "koz: --drive A=" + at("a") + ": the drive letter must be C to Z"},
        {"b: lower case", {drive_option('b', at("a"))},
         "koz: --drive b=" + at("a") + ": the drive letter must be C to Z"},
        {"same letter twice, either case", {drive_option('c', at("a")), drive_option('C', at("b"))},
         "koz: --drive C=" + at("b") + ": drive C: is given twice"},
        {"missing", {drive_option('D', at("nope"))}, "koz: --drive D=" + at("nope") + ": no such directory"},
        {"empty", {drive_option('D', "")}, "koz: --drive D=: no such directory"},
        {"a file", {drive_option('D', at("plain.txt"))},
         "koz: --drive D=" + at("plain.txt") + ": not a FAT disk image: it is shorter than a boot sector"},
        {"same directory", {drive_option('C', at("a")), drive_option('D', at("a") + "/")},
         "koz: --drive D=" + at("a") + "/: the same directory as drive C:"},
        {"nested", {drive_option('C', at("a")), drive_option('D', at("a/inner"))},
         "koz: --drive D=" + at("a/inner") + ": inside the directory of drive C:"},
        {"nesting", {drive_option('E', at("a/inner")), drive_option('D', at("a"))},
         "koz: --drive D=" + at("a") + ": contains the directory of drive E:"},
        {"through a symbolic link", {drive_option('C', at("a")), drive_option('D', at("link-to-a"))},
         "koz: --drive D=" + at("link-to-a") + ": the same directory as drive C:"},
        {"through dot-dot", {drive_option('C', at("a/inner")), drive_option('D', at("b/../a/inner/."))},
         "koz: --drive D=" + at("b/../a/inner/.") + ": the same directory as drive C:"},
        {"relative to the current directory", {drive_option('C', "a"), drive_option('D', "./a/inner")},
         "koz: --drive D=./a/inner: inside the directory of drive C:"},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(map_drives(c.drives, tree.root()), c.message) << c.what;
        // A refusal covers the whole set: in several cases the option for C: is good by itself,
        // and yet C: must not exist afterwards.
        EXPECT_NE(dos_chdir("C:\\"), 0) << c.what << ": nothing is mapped after a refusal";
    }
}

TEST_F(DriveOptions, MapsExactlyTheDrivesGiven) {
    // A lower-case letter is accepted, and the relative "a" is looked up in the start directory
    // passed as the second argument.
    ASSERT_EQ(map_drives({drive_option('d', "a"), drive_option('Z', at("b"))}, tree.root()), "");
    EXPECT_EQ(cwd_of(D), "D:\\");
    // Drives count from 0 for A:, so 25 is Z:.
    EXPECT_EQ(cwd_of(25), "Z:\\");
    EXPECT_EQ(cwd_of(C), "(none)");
    tree.file("a/inner/x.txt");
    EXPECT_EQ(dostest::find_names("D:\\INNER\\*.*", 0), std::vector<std::string>{"X.TXT"});
}

TEST_F(DriveOptions, WithoutOptionsDriveCIsTheCurrentDirectory) {
    tree.file("b/here.txt");
    ASSERT_EQ(map_drives({}, at("b")), "");
    EXPECT_EQ(dos_get_drive(), C);
    EXPECT_EQ(cwd_of(C), "C:\\");
    EXPECT_EQ(dostest::find_names("*.*", 0), std::vector<std::string>{"HERE.TXT"});
}

// A current directory removed since has no path: drive C is that directory,
// which the program then cannot log to; a relative drive has nothing to be
// relative to.
TEST_F(DriveOptions, ACurrentDirectoryWithoutAPathIsDriveCThatCannotBeUsed) {
    tree.dir("gone");
    // Holds the test's own directory open, since the process is about to stand in one that has no
    // path to return from.
    const int ours = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(ours, 0);
    ASSERT_EQ(chdir(at("gone").c_str()), 0);
    ASSERT_EQ(rmdir(at("gone").c_str()), 0);
    EXPECT_EQ(map_drives({drive_option('D', "a")}, ""),
              "koz: --drive D=a: a relative directory, and the current directory cannot be read");
    // The results are gathered first and checked only after the process is back in its own
    // directory. An ASSERT returns at once, and one placed in between would leave later tests in
    // the removed directory. The error is read right after the call it belongs to.
    const std::string mapped = map_drives({}, "");
    char cwd[68] = "";
    const int got = dos_getcwd(cwd, sizeof cwd);
    const int error = dos_last_error();
    EXPECT_EQ(fchdir(ours), 0);
    close(ours);
    ASSERT_EQ(mapped, "");
    EXPECT_EQ(dos_get_drive(), C);
    EXPECT_NE(got, 0) << cwd;
    EXPECT_EQ(error, DOSERR_NOT_READY);
}

// Started outside every drive given, the program has its start directory
// as a drive of its own, the last free letter, current; the drives it holds
// do not show in it.  Started inside a drive, nothing is added.
TEST_F(DriveOptions, AStartDirectoryOutsideEveryDriveIsADriveOfItsOwn) {
    tree.file("b/here.txt");
    ASSERT_EQ(map_drives({drive_option('C', at("a")), drive_option('Z', at("b"))}, tree.root()), "");
    // The start directory is added in a second step, after the drives are mapped. Z: is taken, so
    // the search downwards ends at Y:, number 24.
    plat::dos_map_start_directory(tree.root());
    EXPECT_EQ(dos_get_drive(), 24) << "Y:, Z: being given";
    EXPECT_EQ(cwd_of(24), "Y:\\");
    uint16_t attributes = 0;
    // Drive 0 means the current drive here, which is Y: by now.
    ASSERT_EQ(dos_ioctl_drive_attributes(0, &attributes), 0);
    EXPECT_NE(attributes & DRIVE_ATTR_START_DIRECTORY, 0);
    EXPECT_EQ(dostest::find_names("Y:\\*.*", FA_DIREC), std::vector<std::string>{"PLAIN.TXT"})
        << "neither drive's root";

    // The new mapping replaces the old one, so Z: is free again. Were the start directory wrongly
    // added, it would show up there.
    ASSERT_EQ(map_drives({drive_option('C', tree.root())}, at("b")), "");
    plat::dos_map_start_directory(at("b"));
    EXPECT_EQ(dos_get_drive(), C);
    EXPECT_EQ(cwd_of(25), "(none)");
    ASSERT_EQ(dos_ioctl_drive_attributes(0, &attributes), 0);
    EXPECT_EQ(attributes & DRIVE_ATTR_START_DIRECTORY, 0);
}

class StartDirectory : public DriveOptions {};

// The start directory is turned into a DOS path on the drive that holds it: long names become
// aliases, and a link gives way to the directory it leads to. The options list E: before D:, so
// the two cases on no drive show that the lowest letter wins, not the first one given.
TEST_F(StartDirectory, IsTheCurrentDirectoryOnTheDriveHoldingIt) {
    tree.dir("b/Long Name");
    tree.dir("b/Long Name/x");
    tree.dir("b/sub");
    tree.link(at("b/sub"), "b/via-link");
    const std::string twenty = "twenty-characters-dd";
    std::string deep = "b";
    // Four levels of "twenty-c", 8 characters each, fit DOS names without an alias. With "E:" and
    // "\DEEPER" the path has 2 + 4 * 9 + 7 = 45 characters, well within what is accepted.
    for (int i = 0; i < 4; ++i) {
        deep += "/" + twenty.substr(0, 8);
        tree.dir(deep);
    }
    tree.dir(deep + "/deeper");

    const struct {
        std::string cwd;
        int drive;
        std::string dir;
    } cases[] = {
        {at("b"), E, "E:\\"},
        {at("b/Long Name/x"), E, "E:\\LONGNA~1\\X"},
        {at("b/via-link"), E, "E:\\SUB"},
        {at(deep + "/deeper"), E, "E:\\TWENTY-C\\TWENTY-C\\TWENTY-C\\TWENTY-C\\DEEPER"},
        {at("a/inner"), D, "D:\\INNER"},
        {tree.root(), D, "D:\\"},  // on no drive: the lowest one, at its root
        {"/", D, "D:\\"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(map_drives({drive_option('E', at("b")), drive_option('D', at("a"))}, c.cwd), "");
        EXPECT_EQ(dos_get_drive(), c.drive) << c.cwd;
        EXPECT_EQ(cwd_of(c.drive), c.dir) << c.cwd;
    }
}

// Pins the limit from both sides: "\X" brings the 65 characters to 67, which is kept, and "\XY" to
// 68, which falls back to the root of the drive. Mapping still succeeds in both cases.
TEST_F(StartDirectory, IsTheRootWhenThePathIsTooLongForDos) {
    std::string deep = "b";
    for (int i = 0; i < 7; ++i) {
        deep += "/dir" + std::to_string(i) + "abcd";
        tree.dir(deep);
    }
    tree.dir(deep + "/x");
    tree.dir(deep + "/xy");
    // "C:" and seven "\DIRnABCD" make 65 characters.
    ASSERT_EQ(map_drives({drive_option('C', at("b"))}, at(deep + "/x")), "");
    EXPECT_EQ(cwd_of(C).size(), 67u);
    ASSERT_EQ(map_drives({drive_option('C', at("b"))}, at(deep + "/xy")), "");
    EXPECT_EQ(cwd_of(C), "C:\\");
}

// Adds directories below the two siblings and maps them as C: and D:. The base setup has to run
// first, since it creates the parents. The start directory lies on neither drive, so C: is current
// at its root.
class WorkingDirectories : public DriveOptions {
protected:
    void SetUp() override {
        DriveOptions::SetUp();
        tree.dir("a/sub");
        tree.dir("a/sub/deep");
        tree.dir("a/Program Files");
        tree.file("a/file.txt");
        tree.dir("b/other");
        ASSERT_EQ(map_drives({drive_option('C', at("a")), drive_option('D', at("b"))}, tree.root()), "");
    }
};

TEST_F(WorkingDirectories, SelectingADriveKeepsEachDrivesDirectory) {
    EXPECT_EQ(dos_get_drive(), C);
    // The result is the count of drive letters whether or not the drive exists, so a caller learns
    // of a refused selection only by asking for the current drive again.
    EXPECT_EQ(dos_set_drive(5), 26);  // F: does not exist
    EXPECT_EQ(dos_get_drive(), C);
    EXPECT_EQ(dos_set_drive(0), 26);
    EXPECT_EQ(dos_get_drive(), C);

    ASSERT_EQ(dos_chdir("D:\\OTHER"), 0);
    EXPECT_EQ(dos_get_drive(), C) << "changing D:'s directory does not select D:";
    char buffer[81];
    ASSERT_EQ(dos_getcwd(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\");
    EXPECT_EQ(cwd_of(D), "D:\\OTHER");

    EXPECT_EQ(dos_set_drive(D), 26);
    EXPECT_EQ(dos_get_drive(), D);
    ASSERT_EQ(dos_getcwd(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "D:\\OTHER");
    // Without a drive letter the path belongs to the current drive, now D:, so C: must not move.
    ASSERT_EQ(dos_chdir(".."), 0);
    EXPECT_EQ(cwd_of(D), "D:\\");
    EXPECT_EQ(cwd_of(C), "C:\\");
}

// The steps depend on their order, each starting where the one before ended. "deep\" works because
// "sub" came first, and "C:" alone stays in PROGRA~1, because a drive without a path means its
// working directory.
TEST_F(WorkingDirectories, ChangeDirectoryResolvesRelativeAbsoluteAndAliases) {
    const struct {
        const char* path;
        std::string expected;
        // clang-format off
    } steps[] = {
        {"sub", "C:\\SUB"},          {"deep\\", "C:\\SUB\\DEEP"},      {"..\\..", "C:\\"},
        {"c:sub\\.\\deep", "C:\\SUB\\DEEP"}, {"\\", "C:\\"},          {"PROGRA~1", "C:\\PROGRA~1"},
        {"C:", "C:\\PROGRA~1"},      {"C:\\sub\\deep\\..", "C:\\SUB"}, {".", "C:\\SUB"},
    };
    // clang-format on
    for (const auto& step : steps) {
        EXPECT_EQ(dos_chdir(step.path), 0) << step.path;
        EXPECT_EQ(cwd_of(C), step.expected) << step.path;
    }
}

// From C:\SUB, "..\.." climbs one level above the root. "\Program Files" exists on the host, but
// is reached only through its alias, as the test above does. A file in place of a directory and an
// empty path both give DOSERR_PATH_NOT_FOUND; just the unmapped drive has an error of its own.
TEST_F(WorkingDirectories, ChangeDirectoryFailureLeavesTheDirectory) {
    ASSERT_EQ(dos_chdir("SUB"), 0);
    const struct {
        const char* path;
        int error;
        // clang-format off
    } cases[] = {
        {"..\\..", DOSERR_PATH_NOT_FOUND},     {"\\..", DOSERR_PATH_NOT_FOUND},
        {"NOPE", DOSERR_PATH_NOT_FOUND},       {"\\FILE.TXT", DOSERR_PATH_NOT_FOUND},
        {"\\FILE.TXT\\X", DOSERR_PATH_NOT_FOUND}, {"", DOSERR_PATH_NOT_FOUND},
        {"Q:\\", DOSERR_INVALID_DRIVE},        {"\\Program Files", DOSERR_PATH_NOT_FOUND},
        {"DEEP\\\\", DOSERR_PATH_NOT_FOUND},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(dos_chdir(c.path), -1) << c.path;
        EXPECT_EQ(dos_last_error(), c.error) << c.path;
        // The directory is stored only after the checks have passed, so a failed change leaves the
        // old one in force, and each case starts from SUB again.
        EXPECT_EQ(cwd_of(C), "C:\\SUB") << c.path;
    }
}

// All eight levels exist on the host, so the refusal can come only from the length of the DOS
// path.
TEST_F(WorkingDirectories, DirectoriesLongerThanDosAllowsAreRefused) {
    std::string host = "a";
    std::string dos = "C:";
    for (int i = 0; i < 8; ++i) {
        host += "/level" + std::to_string(i) + "xy";
        tree.dir(host);
        dos += "\\LEVEL" + std::to_string(i) + "XY";
    }
    // Seven levels of 9 characters, backslash included, after the 2 of "C:"; the eighth brings the
    // path to 74.
    const std::string fits = dos.substr(0, 2 + 7 * 9);  // 65 characters
    EXPECT_EQ(dos_chdir(fits.c_str()), 0);
    EXPECT_EQ(cwd_of(C), fits);
    EXPECT_EQ(dos_chdir(dos.c_str()), -1);  // 74 characters
    EXPECT_EQ(cwd_of(C), fits);
}

// A buffer one byte short is refused outright, not filled with a shortened path. The error for an
// unmapped drive, here H:, comes before the size is looked at, so 12 bytes of room do not help.
TEST_F(WorkingDirectories, GetcwdNeedsRoomForTheWholeDirectory) {
    ASSERT_EQ(dos_chdir("\\SUB\\DEEP"), 0);
    char buffer[12];
    EXPECT_EQ(dos_getcwd(buffer, 11), -1);  // "C:\SUB\DEEP" is 11 characters + NUL
    EXPECT_EQ(dos_getcwd(buffer, 12), 0);
    EXPECT_STREQ(buffer, "C:\\SUB\\DEEP");
    EXPECT_EQ(dos_get_drive_cwd(7, buffer, 12), -1);
    EXPECT_EQ(dos_last_error(), DOSERR_INVALID_DRIVE);
}

}  // namespace
