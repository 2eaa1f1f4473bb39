// The host path of a listed file: only while its DOS path still leads to
// the file the scan found.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/dos_test_support.h"
#include "platform/dos/host_path.h"
#include "platform/headless.h"

namespace {

// Drive C: over a tree of odd names; each file's DOS path and file id as
// a scan finds them.
class HostPaths : public ::testing::Test {
protected:
    // The expected paths start from the resolved root, because mapping a drive resolves symbolic
    // links and the temporary tree may lie below one. The wrapper is needed since a failed ASSERT
    // in make_tree returns from that function alone.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(make_tree());
        char* real = realpath(tree.path("drive").c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        root = real;
        std::free(real);
    }
    void TearDown() override { plat::dos_reset(); }

    void make_tree() {
        tree.dir("drive");
        for (const char* dir : {"drive/sub dir", "drive/other", "drive/renamed dir"}) tree.dir(dir);
        // Each file holds its own path as content. The names mix blanks, control characters and
        // bytes that are not UTF-8; "\there" is a tab followed by "here".
        for (const char* name : {"drive/Long name 1.txt", "drive/sub dir/tab\there", "drive/sub dir/new\nline",
                                 "drive/sub dir/bad\xff\xfe.bin", "drive/replaced.txt", "drive/removed.txt",
                                 "drive/namesake.txt", "drive/moved.txt", "drive/renamed dir/in.txt"})
            tree.file(name, name);
        ASSERT_EQ(headless_start({{{'C', tree.path("drive")}}, tree.path("drive")}), "");
    }

    // The DOS path of a host file and the id the scan keeps of it.
    struct Found {
        std::string dos_path;
        // Stays at inode 0 when the file was not found, which the test checks before it goes on.
        DosFileId file_id{};
        int64_t size = 0;
        uint16_t date = 0, time = 0;
    };
    // Matches by inode, because the DOS name the drive gives a host file need not resemble its
    // host name. The returned path is built from the name the scan reported; dos_dir must end in a
    // backslash.
    Found find(const std::string& host_dir, const std::string& dos_dir, const std::string& name) {
        struct stat st {};
        if (lstat(tree.path("drive/" + host_dir + name).c_str(), &st) != 0) return {};
        FindRecord record{};
        for (int r = dos_find_first((dos_dir + "*.*").c_str(), 0, &record); r == 0; r = dos_find_next(&record)) {
            if (dos_find_file_id(&record).inode == st.st_ino)
                return {dos_dir + record.name, dos_find_file_id(&record), record.size, record.date, record.time};
        }
        return {};
    }
    // Searches the root of C: alone, so host_dir must lie directly below it. The result ends in a
    // backslash, ready for find to append a pattern or a name.
    std::string dos_dir_of(const std::string& host_dir) {
        struct stat st {};
        lstat(tree.path("drive/" + host_dir).c_str(), &st);
        FindRecord record{};
        for (int r = dos_find_first("C:\\*.*", FA_DIREC, &record); r == 0; r = dos_find_next(&record)) {
            if (dos_find_file_id(&record).inode == st.st_ino) return std::string("C:\\") + record.name + "\\";
        }
        return "";
    }

    dostest::TempTree tree;
    std::string root;  // the drive's root as the host names it
};

TEST_F(HostPaths, APathGivesTheHostPathOnlyWhileItLeadsToTheFileTheScanFound) {
    const auto rename_file = [&](const std::string& from, const std::string& to) {
        ASSERT_EQ(rename(tree.path("drive/" + from).c_str(), tree.path("drive/" + to).c_str()), 0);
    };
    struct Case {
        const char* what;
        std::string host_dir, name;
        std::function<void()> change;  // after the scan
        // Whether the host path is still expected once the changes of all rows have run.
        bool named;
    };
    // The rows without a change test that odd names come back byte for byte. In the others the
    // path leads nowhere or to a different file: after "other/new" is moved onto replaced.txt the
    // DOS name may still exist, but the inode behind it is another.
    const Case cases[] = {
        {"a long name with a blank", "", "Long name 1.txt", {}, true},
        {"a tab", "sub dir/", "tab\there", {}, true},
        {"a line feed", "sub dir/", "new\nline", {}, true},
        {"bytes that are not UTF-8", "sub dir/", "bad\xff\xfe.bin", {}, true},
        {"another file moved onto its name", "", "replaced.txt",
         [&] { tree.file("drive/other/new", "new"), rename_file("other/new", "replaced.txt"); }, false},
        {"removed", "", "removed.txt", [&] { unlink(tree.path("drive/removed.txt").c_str()); }, false},
        {"moved away, and a namesake made in its place", "", "namesake.txt",
         [&] { rename_file("namesake.txt", "other/namesake.txt"), tree.file("drive/namesake.txt", "namesake"); },
         false},
        {"moved to another directory", "", "moved.txt", [&] { rename_file("moved.txt", "other/moved.txt"); }, false},
        {"its directory renamed", "renamed dir/", "in.txt", [&] { rename_file("renamed dir", "other/dir"); }, false},
    };
    std::vector<Found> found;
    for (const Case& c : cases) {
        // host_dir carries its slash so that it joins directly with name; dos_dir_of gets it
        // without, "sub dir/" becoming "sub dir". An empty host_dir means the drive's root.
        found.push_back(find(
            c.host_dir, c.host_dir.empty() ? "C:\\" : dos_dir_of(c.host_dir.substr(0, c.host_dir.size() - 1)), c.name));
        ASSERT_NE(found.back().file_id.inode, 0u) << c.what;
    }
    // Changes start only after every file has been found, so each id dates from before them and no
    // change can spoil another row's scan.
    for (const Case& c : cases) {
        if (c.change) c.change();
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.what) + ": " + found[i].dos_path);
        // Starts non-empty so that the check for "" below proves a failing call clears the output.
        std::string host_path = "(untouched)";
        const plat::Failure why = plat::host_path_of(found[i].dos_path.c_str(), found[i].file_id, host_path);
        if (c.named) {
            EXPECT_FALSE(why) << why.code;
            EXPECT_EQ(host_path, root + "/" + c.host_dir + c.name);
        } else {
            // Either code is right: a missing or different file fails at the last name, a renamed
            // directory on the way to it.
            EXPECT_TRUE(why.code == DOSERR_FILE_NOT_FOUND || why.code == DOSERR_PATH_NOT_FOUND) << why.code;
            EXPECT_EQ(host_path, "");
        }
    }
}

}  // namespace
