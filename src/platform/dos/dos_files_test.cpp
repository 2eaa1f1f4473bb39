// Handles, streams, the access test and delete.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/dos.h"
#include "platform/dos/dos_test_support.h"
#include "platform/headless.h"
#include "platform/hostfs/dir_listing.h"
#include "platform/runtime/seams.h"

namespace {

using dostest::drive_option;
using dostest::find_names;
using Names = std::vector<std::string>;

// Gives a test a fresh host tree in which drive/ is mapped as C: and outside/ lies next to it, out
// of the drive's reach. A write that escaped through a link would show up as a change in outside/.
// Paths without a drive letter are resolved on this C:.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.dir("drive");
        tree.dir("drive/sub");
        tree.dir("outside");
        tree.file("outside/target.txt", "untouched");
        tree.file("drive/digits.bin", "0123456789");
        // map_drives answers an empty string on success. A failed ASSERT here keeps the test body
        // from running without its drive.
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path("drive"))}, tree.root()), "");
    }
    // Runs also when a failed ASSERT has left the test early, so a hold function or a held clock
    // cannot leak into the next test.
    void TearDown() override {
        plat::seams().hold = nullptr;
        headless_hold_clock(false);
        plat::dos_reset();
    }
    // Reads by the exact host name, so a test also proves under which spelling the file was
    // stored: REPORT.LOG and report.log are two files to the host.
    std::string host(const std::string& name) const { return tree.read("drive/" + name); }

    dostest::TempTree tree;
};

// Walks one handle through the ten bytes of digits.bin. The steps depend on each other, as each
// read or relative seek starts where the one before it ended.
TEST_F(FilesTest, HandlesReadSeekAndMeasure) {
    const int handle = dos_open_read("digits.bin");
    ASSERT_GE(handle, 0);
    char buffer[8] = {};
    EXPECT_EQ(dos_read(handle, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // The read of four bytes left the position at 4, so two further is 6. Only 6789 is then left,
    // and the next read asks for eight bytes but gets four.
    EXPECT_EQ(dos_seek(handle, 2, 1), 6);
    EXPECT_EQ(dos_read(handle, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(dos_read(handle, buffer, 8), 0);
    // Three back from the end of ten bytes is 7.
    EXPECT_EQ(dos_seek(handle, -3, 2), 7);
    EXPECT_EQ(dos_seek(handle, 1, 0), 1);
    // Only the origins 0 (start), 1 (current) and 2 (end) are taken. Any other must fail, not fall
    // back to one of them.
    EXPECT_EQ(dos_seek(handle, 0, 3), -1);
    EXPECT_EQ(dos_file_length(handle), 10);
    EXPECT_EQ(dos_close(handle), 0);
    // The number of a closed handle must be refused with its own error, not read from whatever
    // descriptor the host may since have given that number.
    EXPECT_EQ(dos_read(handle, buffer, 1), -1);
    EXPECT_EQ(dos_last_error(), DOSERR_INVALID_HANDLE);
}

// A missing last part and a missing directory on the way give different codes. A file used as a
// directory counts as a missing path, and a drive's root, which leaves no name to open, is denied
// as a directory is.
TEST_F(FilesTest, OpenForReadingFailsForWhatIsNoFile) {
    const struct {
        const char* path;
        int error;
        // clang-format off
    } cases[] = {
        {"nothing.bin", DOSERR_FILE_NOT_FOUND}, {"nodir\\digits.bin", DOSERR_PATH_NOT_FOUND},
        {"sub", DOSERR_ACCESS_DENIED},          {"C:\\", DOSERR_ACCESS_DENIED},
        {"digits.bin\\x", DOSERR_PATH_NOT_FOUND}, {"Q:\\digits.bin", DOSERR_INVALID_DRIVE},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(dos_open_read(c.path), -1) << c.path;
        EXPECT_EQ(dos_last_error(), c.error) << c.path;
    }
}

TEST_F(FilesTest, HardLinksShareOneIdentity) {
    // The same bytes as digits.bin, so only the identity can tell the two files apart.
    tree.file("drive/other.bin", "0123456789");
    ASSERT_EQ(link(tree.path("drive/digits.bin").c_str(), tree.path("drive/sub/again.bin").c_str()), 0);
    const int first = dos_open_read("DIGITS.BIN");
    const int linked = dos_open_read("SUB\\AGAIN.BIN");
    const int other = dos_open_read("OTHER.BIN");
    FileIdentity a{}, b{}, c{};
    ASSERT_EQ(dos_file_identity(first, &a), 0);
    ASSERT_EQ(dos_file_identity(linked, &b), 0);
    ASSERT_EQ(dos_file_identity(other, &c), 0);
    // Device and inode are compared together, as an inode number is unique only within its
    // filesystem.
    EXPECT_TRUE(a.device == b.device && a.inode == b.inode);
    EXPECT_FALSE(a.device == c.device && a.inode == c.inode);
    for (int handle : {first, linked, other}) dos_close(handle);
}

// Rewrites one file in four modes in turn, each check building on the content the step before
// left. The new file takes the upper-case DOS name on the host, hence REPORT.LOG in the checks.
TEST_F(FilesTest, TextStreamsStoreLineFeedsAsCrLf) {
    FILE* out = dos_fopen("report.log", "wt");
    ASSERT_NE(out, nullptr);
    EXPECT_GT(std::fprintf(out, "line %d\nsecond\n", 1), 0);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(host("REPORT.LOG"), "line 1\r\nsecond\r\n");

    out = dos_fopen("REPORT.LOG", "at");
    ASSERT_NE(out, nullptr);
    std::fputs("third\n", out);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(host("REPORT.LOG"), "line 1\r\nsecond\r\nthird\r\n");

    // Without t or b the mode means text, so the line feed still becomes CR LF, and the three
    // older lines are gone.
    out = dos_fopen("report.log", "w");
    ASSERT_NE(out, nullptr);
    std::fputs("new\n", out);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(host("REPORT.LOG"), "new\r\n");

    // Binary append adds the bytes as they are, which leaves a file with both kinds of line end.
    out = dos_fopen("report.log", "ab");
    ASSERT_NE(out, nullptr);
    std::fputs("raw\n", out);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(host("REPORT.LOG"), "new\r\nraw\n");
}

TEST_F(FilesTest, TextReadsTurnCrLfBackIntoLineFeeds) {
    // A CR LF across the reader's 4096-byte blocks, a lone CR, a CR at the end.
    std::string content(4095, 'x');
    // After 4095 x's the CR is the last byte of the first 4096-byte block and its LF the first of
    // the next. The reader can't decide about that CR until it has seen the next block.
    content += "\r\nlone\rcr\r\nend\r";
    tree.file("drive/text.txt", content);
    FILE* in = dos_fopen("TEXT.TXT", "r");
    ASSERT_NE(in, nullptr);
    // Only a CR directly followed by LF is dropped. The CR inside the line and the one at the very
    // end have no LF after them and stay.
    EXPECT_EQ(dostest::slurp(in), std::string(4095, 'x') + "\nlone\rcr\nend\r");
    std::fclose(in);

    in = dos_fopen("TEXT.TXT", "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_GE(fileno(in), 0) << "a binary stream's descriptor is a handle";
    EXPECT_EQ(dostest::slurp(in), content);
    std::fclose(in);
}

TEST_F(FilesTest, CreatedFilesTakeTheDosNameAndTheUmask) {
    const struct {
        const char* path;
        mode_t umask_bits;
        const char* host_name;
        mode_t mode;
    } cases[] = {
        {"newfile.log", 022, "NEWFILE.LOG", 0644},
        {"sub\\longfilename.text", 0, "sub/LONGFILE.TEX", 0666},
        {"C:\\SUB\\x", 077, "sub/X", 0600},
    };
    // The host mode is 0666 less the umask: 022 gives 0644 and 077 gives 0600. The name is cut to
    // eight and three characters, so longfilename.text is stored as LONGFILE.TEX.
    for (const auto& c : cases) {
        const mode_t saved = umask(c.umask_bits);
        FILE* out = dos_fopen(c.path, "wt");
        // The umask counts only when the file is created, and it belongs to the whole process. It
        // is put back before the ASSERT, which could otherwise leave the test with it changed.
        umask(saved);
        ASSERT_NE(out, nullptr) << c.path;
        std::fputs("x", out);
        EXPECT_EQ(std::fclose(out), 0);
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link to a regular file would not pass.
        ASSERT_EQ(lstat(tree.path(std::string("drive/") + c.host_name).c_str(), &st), 0) << c.path;
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, c.mode) << c.path;
    }
}

// An existing file is found through the listing by its DOS name, whatever its host spelling, and
// written in place. Creating by the DOS name instead would leave a second file beside it, which
// the last two checks rule out.
TEST_F(FilesTest, WritingGoesToTheHostFileTheDosNameShows) {
    tree.file("drive/kozlist.log", "old\r\n");
    tree.file("drive/My Document.txt", "doc\r\n");
    FILE* out = dos_fopen("KOZLIST.LOG", "at");
    ASSERT_NE(out, nullptr);
    std::fputs("more\n", out);
    ASSERT_EQ(std::fclose(out), 0);
    out = dos_fopen("MYDOCU~1.TXT", "wt");
    ASSERT_NE(out, nullptr);
    std::fputs("replaced\n", out);
    ASSERT_EQ(std::fclose(out), 0);

    EXPECT_EQ(host("kozlist.log"), "old\r\nmore\r\n");
    EXPECT_EQ(host("My Document.txt"), "replaced\r\n");
    EXPECT_FALSE(tree.exists("drive/KOZLIST.LOG"));
    EXPECT_FALSE(tree.exists("drive/MYDOCU~1.TXT"));
}

// Several of these names are shown by no listing entry although the host has something there. The
// open then goes on to create the file, and O_EXCL makes that fail instead of opening what is in
// the way. Read-only files are judged by their mode bits, so the refusal also holds when the tests
// run as root.
TEST_F(FilesTest, WritingIsRefusedWhereItWouldHitTheWrongFile) {
    tree.file("drive/REPORT.TXT", "upper");
    tree.file("drive/report.txt", "lower");  // case twins: REPORT~1.TXT and REPORT~2.TXT
    tree.file("drive/locked.txt", "locked");
    tree.mode("drive/locked.txt", 0444);
    tree.link(tree.path("outside/target.txt"), "drive/KOZLIST.LOG");
    // The target of this link does not exist. A plain create would follow the link and make the
    // file outside the drive.
    tree.link(tree.path("outside/created.txt"), "drive/NEW.LOG");
    const struct {
        const char* path;
        const char* mode;
        int error;
        // clang-format off
    } cases[] = {
        {"REPORT.TXT", "wt", DOSERR_ACCESS_DENIED},  {"LOCKED.TXT", "wt", DOSERR_ACCESS_DENIED},
        {"LOCKED.TXT", "at", DOSERR_ACCESS_DENIED},  {"SUB", "wt", DOSERR_ACCESS_DENIED},
        {"KOZLIST.LOG", "wt", DOSERR_ACCESS_DENIED}, {"KOZLIST.LOG", "at", DOSERR_ACCESS_DENIED},
        {"NEW.LOG", "wt", DOSERR_ACCESS_DENIED},     {"NODIR\\A.LOG", "wt", DOSERR_PATH_NOT_FOUND},
        {"A?.LOG", "wt", DOSERR_FILE_NOT_FOUND},     {"A.LOG", "r+", 12},
        {"A.LOG", "x", 12},                          {"A.LOG", "", 12},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The unsupported modes must be refused before anything is created, which the check for
        // A.LOG below confirms.
        EXPECT_EQ(dos_fopen(c.path, c.mode), nullptr) << c.path << " " << c.mode;
        EXPECT_EQ(dos_last_error(), c.error) << c.path << " " << c.mode;
    }
    EXPECT_EQ(host("REPORT.TXT"), "upper");
    EXPECT_EQ(host("report.txt"), "lower");
    EXPECT_EQ(host("locked.txt"), "locked");
    EXPECT_EQ(tree.read("outside/target.txt"), "untouched");
    EXPECT_FALSE(tree.exists("outside/created.txt"));
    EXPECT_FALSE(tree.exists("drive/A.LOG"));
}

TEST_F(FilesTest, FailedWritesAreReportedByFprintfAndFclose) {
    // A file-size limit makes write fail the way a full disk does.
    struct sigaction ignore {
    }, saved_action{};
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
    // error instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved_action);
    rlimit saved_limit{};
    getrlimit(RLIMIT_FSIZE, &saved_limit);
    rlimit small = saved_limit;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);

    FILE* out = dos_fopen("BIG.LOG", "wt");
    ASSERT_NE(out, nullptr);
    bool failed = false;
    // With their CR LF the 200 lines come to 4290 bytes, well past the limit of 1000. Buffering
    // decides which call meets the failure, so the results of fprintf and fclose are gathered in
    // one flag.
    for (int i = 0; i < 200; ++i) failed |= std::fprintf(out, "line %d of the list\n", i) < 0;
    failed |= std::fclose(out) != 0;

    // Limit and signal action hold for the whole process, so they are restored before the checks,
    // whose own output could otherwise run into them.
    setrlimit(RLIMIT_FSIZE, &saved_limit);
    sigaction(SIGXFSZ, &saved_action, nullptr);
    EXPECT_TRUE(failed);
    EXPECT_NE(dos_last_error(), 0);
}

// Mode 0 asks whether the name exists and mode 2 whether it may be written. Directories and the
// drive's root exist too, and a .. inside the path is resolved before the file is looked up.
TEST_F(FilesTest, AccessTellsExistenceAndWritability) {
    tree.file("drive/plain.txt");
    tree.file("drive/locked.txt");
    tree.mode("drive/locked.txt", 0444);
    const struct {
        const char* path;
        int mode;
        int result;
        // clang-format off
    } cases[] = {
        {"PLAIN.TXT", 0, 0},     {"PLAIN.TXT", 2, 0},   {"locked.txt", 0, 0},
        {"locked.txt", 2, -1},   {"SUB", 0, 0},         {"C:\\", 0, 0},
        {"MISSING.TXT", 0, -1},  {"NODIR\\X", 0, -1},   {"SUB\\..\\PLAIN.TXT", 2, 0},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(dos_access(c.path, c.mode), c.result) << c.path << " " << c.mode;
}

// A chmod leaves the directory's times alone, so even a listing the cache
// trusts (the directory unchanged for a while) does not know of it.
TEST_F(FilesTest, ReadOnlyIsJudgedWhenTheCallIsMade) {
    tree.file("drive/flip.txt", "flip");
    tree.file("drive/flop.txt", "flop");
    tree.mode("drive/flop.txt", 0444);
    headless_hold_clock(true);
    headless_advance_clock(2100);  // the directory unchanged for a while
    // Puts a listing into the cache with FLIP writable and FLOP read-only. The two chmods below
    // turn both round, so an answer taken from that listing would be wrong in either direction.
    ASSERT_EQ(find_names("FL*.*", 0), (Names{"FLIP.TXT", "FLOP.TXT"}));
    headless_hold_clock(false);  // the calls below read the clock as the program does
    tree.mode("drive/flip.txt", 0444);
    tree.mode("drive/flop.txt", 0644);

    EXPECT_EQ(dos_access("FLIP.TXT", 2), -1);
    EXPECT_EQ(dos_fopen("FLIP.TXT", "wt"), nullptr);
    EXPECT_EQ(dos_fopen("FLIP.TXT", "at"), nullptr);
    EXPECT_EQ(dos_unlink("FLIP.TXT"), -1);
    // Opening with wt must look at the mode before it truncates. In the other order the call would
    // be refused and the content lost all the same.
    EXPECT_EQ(host("flip.txt"), "flip");

    EXPECT_EQ(dos_access("FLOP.TXT", 2), 0);
    FILE* out = dos_fopen("FLOP.TXT", "wt");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::fclose(out), 0);
    // Nothing was written, so the empty file shows that the open itself truncated it.
    EXPECT_EQ(host("flop.txt"), "");
    EXPECT_EQ(dos_unlink("FLOP.TXT"), 0);
}

// As a file whose owner may not write it, a directory so marked takes no
// new file, even from root; a writable file in it may still be written.
TEST_F(FilesTest, AReadOnlyDirectoryTakesNoNewFile) {
    tree.file("drive/sub/kept.txt", "kept");
    tree.mode("drive/sub", 0555);
    for (const char* mode : {"wt", "at", "wb"}) {
        EXPECT_EQ(dos_fopen("SUB\\NEW.TXT", mode), nullptr) << mode;
        EXPECT_EQ(dos_last_error(), DOSERR_ACCESS_DENIED) << mode;
    }
    EXPECT_FALSE(tree.exists("drive/sub/NEW.TXT"));
    // An existing file is judged by its own mode. The directory's mode matters only where a new
    // entry has to be made.
    FILE* out = dos_fopen("SUB\\KEPT.TXT", "at");
    ASSERT_NE(out, nullptr);
    EXPECT_GT(std::fputs("+more", out), 0);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(host("sub/kept.txt"), "kept+more");
    // The same open now succeeds, so the directory's mode alone was the reason for the refusals.
    tree.mode("drive/sub", 0755);
    out = dos_fopen("SUB\\NEW.TXT", "wt");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::fclose(out), 0);
}

TEST_F(FilesTest, DeleteRemovesTheHostFileOfTheDosName) {
    tree.file("drive/README.TXT", "upper");
    tree.file("drive/readme.txt", "lower");
    tree.file("drive/My Document.txt");
    tree.file("drive/My Documents.txt");
    ASSERT_EQ(find_names("*.*", 0),
              (Names{"DIGITS.BIN", "MYDOCU~1.TXT", "MYDOCU~2.TXT", "README~1.TXT", "README~2.TXT"}));

    // The twins differ only in case, so the number alone picks the host file: README~2.TXT is
    // readme.txt, and README.TXT must survive.
    EXPECT_EQ(dos_unlink("README~2.TXT"), 0);
    EXPECT_EQ(dos_unlink("C:\\MYDOCU~2.TXT"), 0);
    EXPECT_FALSE(tree.exists("drive/readme.txt"));
    EXPECT_EQ(host("README.TXT"), "upper");
    EXPECT_FALSE(tree.exists("drive/My Documents.txt"));
    EXPECT_TRUE(tree.exists("drive/My Document.txt"));
    // README.TXT lost its twin, but keeps the name it was listed by.
    EXPECT_EQ(find_names("*.*", 0), (Names{"DIGITS.BIN", "MYDOCU~1.TXT", "README~1.TXT"}));
}

// What happens on the disk between a delete's check and the removal.
std::function<void()> race_at_removal;
// The hold seam takes a plain function, which cannot capture, so the race to run is passed through
// a global. The seam reports other points as well, such as the start of a search, and those are
// ignored here.
void run_race(plat::HoldPoint where, const char*, int64_t) {
    if (where == plat::HoldPoint::remove_file && race_at_removal) race_at_removal();
}

// The file checked is the file deleted: a rename by anyone in between sends
// the deletion nowhere else, and nothing is left under another name.
TEST_F(FilesTest, ADeleteRemovesTheFileItCheckedWhateverIsRenamedMeanwhile) {
    const auto in_drive = [&](const std::string& name) { return tree.path("drive/" + name); };
    const struct {
        const char* what;
        std::function<void()> race;
        bool deleted;
        // clang-format off
    } cases[] = {
        {"nothing", [] {}, true},
        {"exchanged with another file",
         [&] { ASSERT_EQ(renameat2(AT_FDCWD, in_drive("victim.dat").c_str(), AT_FDCWD, in_drive("b.txt").c_str(),
                                   RENAME_EXCHANGE), 0); }, false},
        {"moved away, another put in its place",
         [&] {
             // The listed file goes into sub and another takes its name. A delete that trusted the
             // name would now remove b.txt's content.
             ASSERT_EQ(rename(in_drive("victim.dat").c_str(), in_drive("sub/victim.dat").c_str()), 0);
             ASSERT_EQ(rename(in_drive("b.txt").c_str(), in_drive("victim.dat").c_str()), 0);
         }, false},
    };
    // clang-format on
    plat::seams().hold = run_race;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The third case leaves the listed file in sub, where a later count would find it. Writing
        // victim.dat and b.txt anew also undoes an exchange.
        std::filesystem::remove_all(tree.path("drive/sub"));
        tree.dir("drive/sub");
        tree.file("drive/victim.dat", "listed");
        tree.file("drive/b.txt", "other");
        FindRecord found{};
        // The id is taken before the race, so it stands for the file as the caller saw it,
        // whatever has that name at the removal.
        ASSERT_EQ(dos_find_first("VICTIM.DAT", 0, &found), 0);
        race_at_removal = c.race;
        EXPECT_EQ(dos_unlink_id("VICTIM.DAT", dos_find_file_id(&found)), c.deleted ? 0 : -1);
        race_at_removal = nullptr;
        // Contents are collected, not names, over the whole drive. A file that was merely moved
        // still counts, while one lost or duplicated changes the set. The 0123456789 in it is
        // digits.bin from the set-up.
        std::multiset<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.path("drive"))) {
            if (entry.is_regular_file()) left.insert(tree.read(std::filesystem::relative(entry.path(), tree.root())));
        }
        const std::multiset<std::string> after_deletion{"0123456789", "other"};
        const std::multiset<std::string> untouched{"0123456789", "other", "listed"};
        EXPECT_EQ(left, c.deleted ? after_deletion : untouched);
        // DOS searches are no help here, so the host directory is read directly. rfind from
        // position 0 matches only at the start of a name.
        for (const auto& entry : std::filesystem::directory_iterator(tree.path("drive")))
            EXPECT_EQ(entry.path().filename().string().rfind(".koz", 0), std::string::npos)
                << "left under a private name";
    }
    plat::seams().hold = nullptr;
}

// A wildcard is not expanded by delete: *.TXT would match LOCKED.TXT, yet it is answered as a file
// not found.
TEST_F(FilesTest, DeleteRefusesReadOnlyFilesAndDirectories) {
    tree.file("drive/locked.txt", "keep");
    tree.mode("drive/locked.txt", 0444);
    const struct {
        const char* path;
        int error;
        // clang-format off
    } cases[] = {
        {"LOCKED.TXT", DOSERR_ACCESS_DENIED}, {"SUB", DOSERR_ACCESS_DENIED},
        {"C:\\", DOSERR_ACCESS_DENIED},       {"GONE.TXT", DOSERR_FILE_NOT_FOUND},
        {"*.TXT", DOSERR_FILE_NOT_FOUND},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(dos_unlink(c.path), -1) << c.path;
        EXPECT_EQ(dos_last_error(), c.error) << c.path;
    }
    EXPECT_EQ(host("locked.txt"), "keep");
    EXPECT_TRUE(tree.exists("drive/sub"));
}

// Deleting file after file of one large directory, each looked up by its
// name first as the deletion's checks do: the directory is read from the
// host once, not once for each look, and yet each look sees the file as it
// is now (a size changed in place), a file replaced from outside is never
// deleted by the old one's id, and what was added from outside is found.
TEST_F(FilesTest, DeletingManyFilesOfOneDirectoryReadsItOnceAndSeesEachAsItIsNow) {
    tree.dir("drive/many");
    constexpr int files = 200;
    char name[32];
    // Both helpers format into the same buffer but return a copy, so a path stays valid when the
    // next one is built.
    auto dos_path = [&](int i) {
        std::snprintf(name, sizeof name, "C:\\MANY\\F%03d.DAT", i);
        return std::string(name);
    };
    auto host_path = [&](int i) {
        std::snprintf(name, sizeof name, "drive/many/f%03d.dat", i);
        return std::string(name);
    };
    for (int i = 0; i < files; ++i) tree.file(host_path(i), "x");
    ASSERT_EQ(find_names("C:\\MANY\\*.*", 0).size(), static_cast<size_t>(files));
    // Counted only from here, after the listing above has read the directory for the first time.
    const uint64_t reads_before = plat::listing_reads();
    // Only even numbers are deleted. The odd ones stay, among them 101, which grows during the run
    // and is measured at the end.
    for (int i = 0; i < files; i += 2) {
        SCOPED_TRACE(dos_path(i));
        if (i == 100) tree.file(host_path(101), "grown");  // in place: the directory's times stay
        if (i == 120) tree.file("drive/many/new.txt", "added");
        if (i == 160) {
            FindRecord before_replacing{};
            ASSERT_EQ(dos_find_first(dos_path(i).c_str(), 0, &before_replacing), 0);
            // Renaming a new file over the old one keeps the name but brings another inode, so the
            // id found before must no longer delete it.
            tree.file("drive/many/other", "replacement");
            ASSERT_EQ(std::rename(tree.path("drive/many/other").c_str(), tree.path(host_path(i)).c_str()), 0);
            EXPECT_EQ(dos_unlink_id(dos_path(i).c_str(), dos_find_file_id(&before_replacing)), -1);
            EXPECT_EQ(tree.read(host_path(i)), "replacement");
        }
        FindRecord found{};
        ASSERT_EQ(dos_find_first(dos_path(i).c_str(), 0, &found), 0);
        // The replacement at 160 has 11 bytes, the other files one. The old size here would mean
        // the look-up answered from the listing without asking the file.
        EXPECT_EQ(found.size, i == 160 ? 11 : 1);
        ASSERT_EQ(dos_unlink_id(dos_path(i).c_str(), dos_find_file_id(&found)), 0);
    }
    // One read at the start, one after the addition at 120 and one after the replacement at 160
    // make three. The growth at 100 leaves the directory's times alone and costs none.
    EXPECT_LE(plat::listing_reads() - reads_before, 3u) << "once, and once after each change from outside";
    FindRecord grown{};
    ASSERT_EQ(dos_find_first(dos_path(101).c_str(), 0, &grown), 0);
    EXPECT_EQ(grown.size, 5);
    Names left = find_names("C:\\MANY\\*.*", 0);
    // Of 200 files 100 are left, and the added one makes 101. It comes last because the names are
    // sorted and N follows F.
    EXPECT_EQ(left.size(), static_cast<size_t>(files / 2 + 1));
    EXPECT_EQ(left.back(), "NEW.TXT");
    for (int i = 0; i < files; ++i) EXPECT_EQ(tree.exists(host_path(i)), i % 2 == 1) << host_path(i);
}

TEST(DosClock, ReportsTheFixedClockThenTheRealOne) {
    // With local time equal to UTC, the fixed time reads back unshifted and the real date can be
    // compared with gmtime_r.
    dostest::TimeZone zone("UTC0");
    plat::dos_reset();
    headless_set_clock(dostest::utc(2024, 2, 29, 13, 45, 17));
    DosDate date{};
    DosTime time{};
    dos_get_date(&date);
    dos_get_time(&time);
    EXPECT_EQ(date.year, 2024);
    EXPECT_EQ(date.month, 2);
    EXPECT_EQ(date.day, 29);
    EXPECT_EQ(date.day_of_week, 4);  // a Thursday
    EXPECT_EQ(time.hour, 13);
    EXPECT_EQ(time.minute, 45);
    EXPECT_EQ(time.second, 17);
    EXPECT_EQ(time.hundredths, 0);

    // Zero takes the fixed time away, and the real clock is read again.
    headless_set_clock(0);
    const std::time_t before = std::time(nullptr);
    dos_get_date(&date);
    std::tm now{};
    gmtime_r(&before, &now);
    EXPECT_EQ(date.year, now.tm_year + 1900);
}

}  // namespace

TEST(StreamFaults, AFullDiskFailsTheWritesAndTheClose) {
    dostest::TempTree tree;
    ASSERT_EQ(dostest::map_drives({dostest::drive_option('C', tree.root())}, tree.root()), "");
    headless_fail_writes(true);
    FILE* stream = dos_fopen("C:\\FULL.LOG", "wt");
    ASSERT_NE(stream, nullptr) << "opening still works";
    std::fprintf(stream, "line\n");
    // The short line may still sit in the stream's buffer after fprintf, so its result proves
    // nothing. The flush forces the write that has to fail.
    EXPECT_NE(std::fflush(stream), 0);
    EXPECT_NE(std::fclose(stream), 0);
    headless_fail_writes(false);
    // Appending keeps whatever the failed stream may have stored. The single line in the last
    // check therefore also shows that nothing of the first attempt reached the file.
    stream = dos_fopen("C:\\FULL.LOG", "at");
    ASSERT_NE(stream, nullptr);
    std::fprintf(stream, "line\n");
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(tree.read("FULL.LOG"), "line\r\n");
}
