// The host list: listed files under their host paths, only while each DOS
// path still leads to the file the scan found, in JSON Lines or NUL-ended
// records, written whole or not at all.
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
#include "platform/dos/dos_test_support.h"
#include "platform/dos/host_list_format.h"
#include "platform/dos/host_path.h"
#include "platform/headless.h"

namespace {

using plat::HostListedFile;

TEST(HostListFormat, Base64AsRfc4648Gives) {
    // The lengths from 0 to 6 leave a remainder of 0, 1 and 2 bytes, so each kind of padding is
    // met both with and without full blocks before it.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(plat::base64(bytes), text);
    // The length is given because the bytes include a NUL. Bytes above 0x7F would spoil the block
    // if they were sign-extended, and this input also reaches the digit "/".
    EXPECT_EQ(plat::base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(HostListFormat, AGroupIsOneLineOfJson) {
    struct Case {
        const char* what;
        std::vector<HostListedFile> files;
        std::string line;
    };
    const Case cases[] = {
        {"plain names, one size",
         {{"/data/x/Long name 1.txt", "C:\\X\\LONGNA~1.TXT", 123}, {"/data/y", "C:\\Y", 123}},
         R"({"group":7,"size":123,"files":[{"path":"/data/x/Long name 1.txt","dos":"C:\\X\\LONGNA~1.TXT"},)"
         R"({"path":"/data/y","dos":"C:\\Y"}]})"},
        {"quotes, backslashes and control characters escaped",
         {{"/d/\"q\"\\b\tt\nn\r\x01\x7f\x1f", "C:\\Q", 5}},
         R"({"group":7,"size":5,"files":[{"path":"/d/\"q\"\\b\tt\nn\r\u0001\u007f\u001f","dos":"C:\\Q"}]})"},
        {"UTF-8 as it is, code page 437 as its characters",
         {{"/d/r\xC3\xA9sum\xC3\xA9.pdf", "C:\\R\x90SUM\x90.PDF", 9}},
         "{\"group\":7,\"size\":9,\"files\":[{\"path\":\"/d/r\xC3\xA9sum\xC3\xA9.pdf\",\"dos\":\"C:\\\\R\xC3\x89SUM\xC3\x89"
         ".PDF\"}]}"},
        {"bytes that are not UTF-8 in base64: a stray byte, an overlong slash, a surrogate, a cut character",
         {{"/d/\xff", "C:\\_", 1}, {"/d/\xC0\xAF", "C:\\_~1", 1}, {"/\xED\xA0\x80", "C:\\_~2", 1}, {"/\xE2\x82", "C:\\_~3", 1}},
         R"({"group":7,"size":1,"files":[{"path_bytes":"L2Qv/w==","dos":"C:\\_"},)"
         R"({"path_bytes":"L2QvwK8=","dos":"C:\\_~1"},{"path_bytes":"L+2ggA==","dos":"C:\\_~2"},)"
         R"({"path_bytes":"L+KC","dos":"C:\\_~3"}]})"},
        {"sizes that differ (by names): null for the group, each file its own",
         {{"/a/X", "C:\\A\\X", 10}, {"/b/X", "C:\\B\\X", 20}},
         R"({"group":7,"size":null,"files":[{"path":"/a/X","dos":"C:\\A\\X","size":10},)"
         R"({"path":"/b/X","dos":"C:\\B\\X","size":20}]})"},
    };
    for (const Case& c : cases) {
        // The closing line feed is left out of the cases and added here once for all.
        EXPECT_EQ(plat::json_group_line(7, c.files), c.line + "\n") << c.what;
    }
}

TEST(HostListFormat, ARecordForXargsIsGroupSizePathAndNul) {
    // sizeof counts the terminating NUL of the array, so the expected string ends with the NUL
    // that a record must have.
    constexpr char record[] = "12\t4096\t/d/a\tb\nc\xff";  // and its NUL
    EXPECT_EQ(plat::nul_record(12, {"/d/a\tb\nc\xff", "C:\\D\\AB~1", 4096}), std::string(record, sizeof record));
}

// Drive C: over a tree of odd names; each file's DOS path and file id as
// a scan finds them.
class HostPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT inside a helper only returns from that helper; the wrapper is what stops the
        // setup as well.
        ASSERT_NO_FATAL_FAILURE(make_tree());
        // Drives keep their root resolved, so the expected paths must start with the resolved name
        // too, in case the temporary directory is reached through a link.
        char* real = realpath(tree.path("drive").c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        root = real;
        std::free(real);
    }
    void TearDown() override { plat::dos_reset(); }

    void make_tree() {
        tree.dir("drive");
        for (const char* dir : {"drive/sub dir", "drive/other", "drive/renamed dir"}) tree.dir(dir);
        // Each file holds its own name as its contents, so its size is the length of that name:
        // "drive/moved.txt" is 15 bytes. The sizes expected of the host lists further down rest on
        // this.
        for (const char* name : {"drive/Long name 1.txt", "drive/sub dir/tab\there", "drive/sub dir/new\nline",
                                 "drive/sub dir/bad\xff\xfe.bin", "drive/replaced.txt", "drive/removed.txt",
                                 "drive/namesake.txt", "drive/moved.txt", "drive/renamed dir/in.txt"})
            tree.file(name, name);
        // An empty string means that the drive was mapped; anything else is the message saying why
        // not.
        ASSERT_EQ(headless_start({{{'C', tree.path("drive")}}, tree.path("drive")}), "");
    }

    // The DOS path of a host file and the id the scan keeps of it.
    struct Found {
        std::string dos_path;
        // 0 stands for a file that was not found, and the tests check for it before they use the
        // rest.
        uint64_t file_id = 0;
        int64_t size = 0;
        uint16_t date = 0, time = 0;
    };
    // Finds the file by inode number, because its DOS name may look quite unlike its host name.
    // host_dir is empty or ends in a slash, and dos_dir ends in a backslash, since names are
    // appended to both directly.
    Found find(const std::string& host_dir, const std::string& dos_dir, const std::string& name) {
        struct stat st {};
        if (lstat(tree.path("drive/" + host_dir + name).c_str(), &st) != 0) return {};
        FindRecord record{};
        for (int r = dos_find_first((dos_dir + "*.*").c_str(), 0, &record); r == 0; r = dos_find_next(&record)) {
            if (dos_find_file_id(&record) == st.st_ino)
                return {dos_dir + record.name, st.st_ino, record.size, record.date, record.time};
        }
        return {};
    }
    // Looks through the root of C: only, so host_dir must be a directory directly below it,
    // without a trailing slash. The result ends in a backslash, ready for find.
    std::string dos_dir_of(const std::string& host_dir) {
        struct stat st {};
        lstat(tree.path("drive/" + host_dir).c_str(), &st);
        FindRecord record{};
        for (int r = dos_find_first("C:\\*.*", FA_DIREC, &record); r == 0; r = dos_find_next(&record)) {
            if (dos_find_file_id(&record) == st.st_ino) return std::string("C:\\") + record.name + "\\";
        }
        return "";
    }

    dostest::TempTree tree;
    std::string root;  // the drive's root as the host names it
};

TEST_F(HostPaths, APathGivesTheHostPathOnlyWhileItLeadsToTheFileTheScanFound) {
    // The lambda returns nothing because ASSERT_EQ can only be used in a function that returns
    // void.
    const auto rename_file = [&](const std::string& from, const std::string& to) {
        ASSERT_EQ(rename(tree.path("drive/" + from).c_str(), tree.path("drive/" + to).c_str()), 0);
    };
    struct Case {
        const char* what;
        std::string host_dir, name;
        std::function<void()> change;  // after the scan
        // Whether the DOS path must still give the host path once all the changes are made.
        bool named;
    };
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
    // All files are scanned first, then all changes are made, and only then are the paths looked
    // up. A change made in between could alter what a later scan finds.
    std::vector<Found> found;
    for (const Case& c : cases) {
        // dos_dir_of wants the directory without its slash, so "sub dir/" is cut to "sub dir".
        found.push_back(find(c.host_dir, c.host_dir.empty() ? "C:\\" : dos_dir_of(c.host_dir.substr(0, c.host_dir.size() - 1)), c.name));
        // A file the scan missed would make the cases that expect a failure pass for the wrong
        // reason.
        ASSERT_NE(found.back().file_id, 0u) << c.what;
    }
    for (const Case& c : cases) {
        if (c.change) c.change();
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.what) + ": " + found[i].dos_path);
        // Starting from a text that is neither result shows that a failed lookup empties the
        // string and does not just leave it alone.
        std::string host_path = "(untouched)";
        const plat::Failure why = plat::host_path_of(found[i].dos_path.c_str(), found[i].file_id, host_path);
        if (c.named) {
            EXPECT_FALSE(why) << why.code;
            EXPECT_EQ(host_path, root + "/" + c.host_dir + c.name);
        } else {
            // Both codes are accepted, since either the file or a directory on the way to it may
            // be what is missing.
            EXPECT_TRUE(why.code == DOSERR_FILE_NOT_FOUND || why.code == DOSERR_PATH_NOT_FOUND) << why.code;
            EXPECT_EQ(host_path, "");
        }
    }
}

// What a host list file holds after each way a list can end.
class HostListFile : public HostPaths {
protected:
    void SetUp() override {
        HostPaths::SetUp();
        // The list goes beside the drive's directory and not into it, so it never turns up in a
        // scan, and out_names can see whatever is left next to it.
        tree.dir("out");
        list_path = tree.path("out/dupes");
    }
    void TearDown() override {
        // Switched off before the drives are reset, so that a test which ends early does not pass
        // failing writes on to the next.
        headless_fail_writes(false);
        HostPaths::TearDown();
    }
    static int add(uint32_t group, const Found& f) {
        return dos_host_list_add(group, f.dos_path.c_str(), f.file_id, f.size, f.date, f.time);
    }
    // Group 1: two names of the root; group 2: the not-UTF-8 name, and
    // three changed after the scan: one replaced, one grown in place, one
    // whose time was set on.
    void add_all() {
        // All six are scanned before anything changes, so d, e and f hold what was true at scan
        // time.
        const Found a = find("", "C:\\", "Long name 1.txt");
        const Found b = find("", "C:\\", "moved.txt");
        const Found c = find("sub dir/", dos_dir_of("sub dir"), "bad\xff\xfe.bin");
        const Found d = find("", "C:\\", "replaced.txt");
        const Found e = find("", "C:\\", "removed.txt");
        const Found f = find("sub dir/", dos_dir_of("sub dir"), "tab\there");
        tree.file("drive/other/new", "new");
        // The name stays, but it now leads to another inode.
        ASSERT_EQ(rename(tree.path("drive/other/new").c_str(), tree.path("drive/replaced.txt").c_str()), 0);
        // Appending keeps the inode and changes the size.
        std::ofstream(tree.path("drive/removed.txt"), std::ios::app) << "more";
        // Inode and size stay, so only the time can give this one away. DOS times count in steps
        // of two seconds, and 120 seconds is well beyond one step.
        tree.mtime("drive/sub dir/tab\there", std::time(nullptr) + 120);
        for (const Found& file : {a, b}) EXPECT_EQ(add(1, file), 0);
        // Adding a file that is then left out still returns 0: it is counted for the note at exit
        // and is not an error.
        for (const Found& file : {c, d, e, f}) EXPECT_EQ(add(2, file), 0);
    }
    std::vector<std::string> out_names() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tree.path("out")))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::string list_path;
};

TEST_F(HostListFile, EachFormHoldsTheFilesStillThereInListOrder) {
    const std::string bad = root + "/sub dir/bad\xff\xfe.bin";
    // Group 1 holds files of 21 and 15 bytes, so its size is null and each file has its own. In
    // group 2 only the 23-byte file remains, so the group has the size and the file has none.
    const std::string json = "{\"group\":1,\"size\":null,\"files\":[{\"path\":\"" + root +
                             "/Long name 1.txt\",\"dos\":\"C:\\\\LONGNA~1.TXT\",\"size\":21},{\"path\":\"" + root +
                             "/moved.txt\",\"dos\":\"C:\\\\MOVED.TXT\",\"size\":15}]}\n" +
                             "{\"group\":2,\"size\":23,\"files\":[{\"path_bytes\":\"" + plat::base64(bad) +
                             "\",\"dos\":\"" + "C:\\\\SUBDIR~1\\\\BAD__~1.BIN\"}]}\n";
    // Each NUL is added as a character of its own; inside a literal it would end the text there.
    const std::string records = "1\t21\t" + root + "/Long name 1.txt" + '\0' + "1\t15\t" + root + "/moved.txt" +
                                '\0' + "2\t23\t" + bad + '\0';
    for (bool nul : {false, true}) {
        SCOPED_TRACE(nul ? "--host-list0" : "--host-list");
        // add_all replaces, extends and restamps files, so the second form needs a fresh tree to
        // give the same list.
        std::filesystem::remove_all(tree.path("drive"));
        ASSERT_NO_FATAL_FAILURE(make_tree());
        headless_host_list(list_path, nul);
        ASSERT_TRUE(dos_host_list_wanted());
        ASSERT_EQ(dos_host_list_begin(), 0);
        ASSERT_NO_FATAL_FAILURE(add_all());
        ASSERT_EQ(dos_host_list_commit(), 0);
        EXPECT_EQ(tree.read("out/dupes"), nul ? records : json);
        // The three are d, e and f of add_all.
        EXPECT_EQ(headless_exit_notes(), "koz: 3 listed files are not in the host list " + list_path +
                                             ": replaced, changed or gone since the scan.\n");
    }
}

TEST_F(HostListFile, AListNotCommittedLeavesTheFileAsItWas) {
    const std::string old = "the old host list\n";
    const struct {
        const char* what;
        bool fail_writes;
        bool abandon;
    } cases[] = {{"abandoned", false, true}, {"a write failed", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        headless_start({{{'C', tree.path("drive")}}, tree.path("drive")});
        headless_host_list(list_path, false);
        tree.file("out/dupes", old);
        ASSERT_EQ(dos_host_list_begin(), 0);
        // Set only after the list has begun, so that opening succeeds and it is the writing that
        // fails.
        headless_fail_writes(c.fail_writes);
        const Found a = find("", "C:\\", "Long name 1.txt");
        // The same file is added under two groups because a JSON line is put out only when the
        // group changes: the second call writes the line of group 1. The results are not checked,
        // since buffered output may report the failure only at the commit.
        add(1, a);
        add(2, a);
        if (c.abandon) {
            dos_host_list_abandon();
            EXPECT_EQ(headless_exit_notes(), "");
        } else {
            EXPECT_EQ(dos_host_list_commit(), -1);
            EXPECT_EQ(headless_exit_notes(),
                      "koz: the host list " + list_path + " could not be written: No space left on device.\n");
        }
        // Writing must work again before the next case, which puts the old list back first.
        headless_fail_writes(false);
        EXPECT_EQ(tree.read("out/dupes"), old);
        // One name alone shows that no half-written file was left beside the list.
        EXPECT_EQ(out_names(), std::vector<std::string>{"dupes"}) << "nothing left beside it";
    }
}

TEST_F(HostListFile, AFileThatCannotBeWrittenIsToldOnce) {
    // A directory under the list's own name makes the opening fail.
    tree.dir("out/dupes");
    headless_host_list(list_path, true);
    // The second round shows that the failure is noted once for each list setting and not once for
    // each attempt. The commit finds no open list, so it fails without a note of its own.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(dos_host_list_begin(), -1);
        EXPECT_EQ(dos_host_list_commit(), -1) << "nothing to commit";
    }
    EXPECT_EQ(headless_exit_notes(), "koz: the host list " + list_path + " could not be written: Is a directory.\n");
    // An empty path turns the host list off, and beginning one is then an error.
    headless_host_list("", false);
    EXPECT_FALSE(dos_host_list_wanted());
    EXPECT_EQ(dos_host_list_begin(), -1);
}

}  // namespace
