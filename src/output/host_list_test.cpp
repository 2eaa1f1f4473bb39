// The host list written from the table: every listed file still as the
// scan found it, under its host path, in list order, in either form; the
// old file left as it was when the new one cannot be written whole.
#include "output/host_list.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_table_writes.h"
#include "output/host_list_format.h"
#include "output/list_fixture.h"
#include "support/fat_images.h"

namespace {

using namespace listtest;

// Drive C: over a tree of odd names, listed as a scan finds them.
class HostListWriting : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        std::filesystem::create_directory(host("sub dir"));
        // The list gets a directory to itself, so that out_names shows whatever a write leaves
        // beside it.
        std::filesystem::create_directory(root_ / "out");
        // Each file holds its own path below C: as its contents, which fixes the sizes expected
        // later: 15 for "Long name 1.txt", 9 for "moved.txt", and 17 for the bad name with "sub
        // dir/" before it.
        for (const char* name : {"Long name 1.txt", "moved.txt", "sub dir/bad\xff\xfe.bin", "replaced.txt", "grown.txt",
                                 "sub dir/tab\there"})
            write_host(host(name), name);
        // The expected paths are built from the resolved root, as the way to it may hold symbolic
        // links. Given null, realpath allocates its result, which is copied and then freed.
        char* real = realpath(drive_c().c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        real_c_ = real;
        std::free(real);
        list_path_ = (root_ / "out" / "dupes").string();
    }
    // Failing writes are switched off here too, in case a test ends before doing so itself.
    void TearDown() override {
        headless_fail_writes(false);
        ListTest::TearDown();
    }

    // A listed line for the host file, as find-first shows it in its DOS
    // directory.
    Listed listed(const std::string& host_dir, const std::string& dos_dir, const std::string& name, uint32_t group) {
        struct stat st {};
        EXPECT_EQ(lstat(host(host_dir + name).c_str(), &st), 0) << name;
        FindRecord found{};
        // The file is recognised by its inode, since its DOS name may be a shortened one that the
        // host name does not give. FA_DIREC lets directories be found as well, which the lookup of
        // "sub dir" needs.
        for (int r = dos_find_first((dos_dir + "*.*").c_str(), FA_DIREC, &found); r == 0; r = dos_find_next(&found)) {
            if (dos_find_file_id(&found).inode == st.st_ino) return listed_as_found(found, dos_dir, group);
        }
        // A function that returns a value cannot use the fatal assertions, so the failure is
        // recorded and a blank entry returned.
        ADD_FAILURE() << name << " is not found in " << dos_dir;
        return {};
    }
    // Group 1: two names of the root; group 2: the not-UTF-8 name, and
    // three changed once listed: one replaced, one grown in place, one
    // whose time was set on.
    void list_and_change() {
        // Only the short name of the directory is wanted here, so the group number 0 has no
        // meaning.
        const std::string sub = "C:\\" + listed("", "C:\\", "sub dir", 0).name + "\\";
        // The entries must be made before the changes below, so that they keep the sizes, times
        // and identities of the old files.
        make_list({listed("", "C:\\", "Long name 1.txt", 1), listed("", "C:\\", "moved.txt", 1),
                   listed("sub dir/", sub, "bad\xff\xfe.bin", 2), listed("", "C:\\", "replaced.txt", 2),
                   listed("", "C:\\", "grown.txt", 2), listed("sub dir/", sub, "tab\there", 2)});
        // Renaming another file over the old one puts a new inode under the same name; writing
        // into the old file would have kept its inode.
        write_host(root_ / "new", "new");
        std::filesystem::rename(root_ / "new", host("replaced.txt"));
        // Appending keeps the inode and takes the size from 9 to 13.
        std::ofstream(host("grown.txt"), std::ios::app) << "more";
        // DOS times go in steps of two seconds, so a shift of 120 is sure to show. The size and
        // the inode stay as they were, which leaves the time as the only sign of change.
        const std::time_t later = std::time(nullptr) + 120;
        const utimbuf times{later, later};
        ASSERT_EQ(utime(host("sub dir/tab\there").c_str(), &times), 0);
    }
    std::vector<std::string> out_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "out"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string real_c_;  // drive C:'s root as the host names it
    std::string list_path_;
};

TEST_F(HostListWriting, EachFormHoldsTheFilesStillThereInListOrder) {
    // A fatal assertion in the helper leaves only the helper, so the test has to stop itself here.
    ASSERT_NO_FATAL_FAILURE(list_and_change());
    const std::string bad = real_c_ + "/sub dir/bad\xff\xfe.bin";
    // Group 1 holds sizes 15 and 9, hence null and a size for each file. Group 2 is down to one
    // file, so its 17 stands for the group.
    const std::string json = "{\"group\":1,\"size\":null,\"files\":[{\"path\":\"" + real_c_ +
                             "/Long name 1.txt\",\"dos\":\"C:\\\\LONGNA~1.TXT\",\"size\":15},{\"path\":\"" + real_c_ +
                             "/moved.txt\",\"dos\":\"C:\\\\MOVED.TXT\",\"size\":9}]}\n" +
                             "{\"group\":2,\"size\":17,\"files\":[{\"path_bytes\":\"" + base64(bad) + "\",\"dos\":\"" +
                             "C:\\\\SUBDIR~1\\\\BAD__~1.BIN\"}]}\n";
    // The NULs are added as characters: inside a literal, \0 followed by a digit would be read as
    // a longer octal escape.
    const std::string records = "1\t15\t" + real_c_ + "/Long name 1.txt" + '\0' + "1\t9\t" + real_c_ + "/moved.txt" +
                                '\0' + "2\t17\t" + bad + '\0';
    // The second form is written over the first at the same path, with no reset between them, so
    // the note expected after the loop also shows that two writes tell of the omissions once.
    for (bool nul : {false, true}) {
        SCOPED_TRACE(nul ? "--host-list0" : "--host-list");
        headless_host_list(list_path_, nul);
        ASSERT_TRUE(host_list_wanted());
        ASSERT_TRUE(write_host_list());
        EXPECT_EQ(read_host_file(list_path_), nul ? records : json);
        EXPECT_EQ(out_names(), std::vector<std::string>{"dupes"}) << "nothing left beside it";
    }
    EXPECT_EQ(headless_exit_notes(), "koz: 3 listed files are not in the host list " + list_path_ +
                                         ": replaced, changed or gone since the scan.\n")
        << "said once a run";
}

// A file of a disk image has no host path: the JSON names its image, and
// the records for xargs -0, which carry host paths only, leave it out.
TEST_F(HostListWriting, AFileOfADiskImageIsNamedByItsImageOrLeftOutOfTheRecords) {
    if (const std::string missing = fat_images::missing_tools(); !missing.empty()) GTEST_SKIP() << missing;
    const fat_images::Image games = fat_images::Image::floppy(root_ / "games.img");
    games.mkdir("GAMES");
    // Both files in the image hold the same nine bytes as moved.txt on C:, so group 1 has one size
    // across image and host.
    games.put("GAMES/MOVED.TXT", "moved.txt");
    games.put("OTHER.TXT", "moved.txt");
    // Drive E: has to be set up before the searches below can list its files.
    headless_start({{{'C', drive_c().string()}, {'E', games.path().string()}}, drive_c().string()});
    make_list({listed_by_search("MOVED.TXT", "E:\\GAMES\\", 1), listed("", "C:\\", "moved.txt", 1),
               listed_by_search("OTHER.TXT", "E:\\", 1), listed("", "C:\\", "Long name 1.txt", 2),
               listed_by_search("OTHER.TXT", "E:\\", 2)});
    // Entries count from zero, so this is OTHER.TXT in group 2. Its size becomes 10 while the
    // image still holds 9 bytes; the same file's entry in group 1 is untouched and stays in the
    // list.
    writable_listed_file(4)->size += 1;  // as no longer found: left out
    // Resolved like the root of C:, since the list gives the image by its resolved path.
    const std::string image = std::filesystem::canonical(games.path()).string();
    const std::string json = "{\"group\":1,\"size\":9,\"files\":[{\"image\":\"" + image +
                             "\",\"dos\":\"E:\\\\GAMES\\\\MOVED.TXT\"},{\"path\":\"" + real_c_ +
                             "/moved.txt\",\"dos\":\"C:\\\\MOVED.TXT\"},{\"image\":\"" + image +
                             "\",\"dos\":\"E:\\\\OTHER.TXT\"}]}\n" +
                             "{\"group\":2,\"size\":15,\"files\":[{\"path\":\"" + real_c_ +
                             "/Long name 1.txt\",\"dos\":\"C:\\\\LONGNA~1.TXT\"}]}\n";
    headless_host_list(list_path_, false);
    ASSERT_TRUE(write_host_list());
    EXPECT_EQ(read_host_file(list_path_), json);
    EXPECT_EQ(headless_exit_notes(), "koz: 1 listed file is not in the host list " + list_path_ +
                                         ": replaced, changed or gone since the scan.\n");

    reset_output_state();
    headless_host_list(list_path_, true);
    ASSERT_TRUE(write_host_list());
    // Group 1 keeps its number and size though only one of its three files is left.
    EXPECT_EQ(read_host_file(list_path_),
              "1\t9\t" + real_c_ + "/moved.txt" + '\0' + "2\t15\t" + real_c_ + "/Long name 1.txt" + '\0');
    EXPECT_EQ(headless_exit_notes(), "koz: 1 listed file is not in the host list " + list_path_ +
                                         ": replaced, changed or gone since the scan.\n" +
                                         "koz: 3 listed files lie in disk "
                                         "images and are not in the host list " +
                                         list_path_ + ": its records name host files only.\n");
}

TEST_F(HostListWriting, AHostListThatCannotBeWrittenLeavesTheFileAsItWasAndIsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(list_and_change());
    // The cases fail in different ways: in the first the writes themselves are made to fail, in
    // the second writes work but the name is taken by a directory.
    const struct {
        const char* what;
        bool directory;  // the host list's name is a directory's
        const char* why;
    } cases[] = {{"a write failed", false, "No space left on device"}, {"a directory", true, "Is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before may have left a file or a directory under this name, and remove_all
        // takes either.
        std::filesystem::remove_all(list_path_);
        if (c.directory) std::filesystem::create_directory(list_path_);
        else write_host(list_path_, "the old host list\n");
        headless_start({{{'C', drive_c().string()}}, drive_c().string()});
        // The flag also picks the form, so the failed write is tried with JSON and the directory
        // with records.
        headless_host_list(list_path_, c.directory);
        reset_output_state();
        // Both attempts must return false, yet the exact comparison of the notes below allows the
        // message only once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            headless_fail_writes(!c.directory);
            EXPECT_FALSE(write_host_list());
            headless_fail_writes(false);
        }
        EXPECT_EQ(headless_exit_notes(),
                  "koz: the host list " + list_path_ + " could not be written: " + c.why + ".\n");
        // A directory has no contents to compare; that it is still there, and alone, is checked by
        // out_names.
        if (!c.directory) {
            EXPECT_EQ(read_host_file(list_path_), "the old host list\n");
        }
        EXPECT_EQ(out_names(), std::vector<std::string>{"dupes"}) << "nothing left beside it";
    }
    // An empty path means that no host list is asked for, and write_host_list then returns false
    // as well.
    headless_host_list("", false);
    EXPECT_FALSE(host_list_wanted());
    EXPECT_FALSE(write_host_list());
}

}  // namespace
