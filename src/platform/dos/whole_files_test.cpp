// Files written whole or not at all: whatever ends a write before
// dos_fcommit (a failed write, dos_fabandon, a signal that ends the
// process), the file is as it was, and nothing else is left in its
// directory; a committed write is the whole new file, with the old one's
// mode and owner.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_test_support.h"
#include "platform/headless.h"
#include "platform/hostfs/listing_prefetch.h"
#include "platform/runtime/signals.h"

namespace {

using dostest::drive_option;

const std::string OLD = "the old list\r\n";
const std::string LINE = "a line of the new list\n";   // stored with CR LF
constexpr int LINES = 4000;                             // larger than any stream buffer

enum class Way { new_file, write_over, write_over_linked, append };
enum class End { committed, write_failed, abandoned, signal };

const char* way_name(Way way) {
    switch (way) {
    case Way::new_file: return "a new file";
    case Way::write_over: return "written over";
    case Way::write_over_linked: return "written over, with a second name";
    case Way::append: return "appended to";
    }
    return "";
}
const char* end_name(End end) {
    switch (end) {
    case End::committed: return "committed";
    case End::write_failed: return "a write failed";
    case End::abandoned: return "abandoned";
    case End::signal: return "SIGHUP during the write";
    }
    return "";
}

// A host file is binary: its line feeds stay as they are.
std::string new_text(bool host = false) {
    std::string text;
    for (int i = 0; i < LINES; ++i) text += host ? "a line of the new list\n" : "a line of the new list\r\n";
    return text;
}

// Unnamed files beside the old one, or named ones where a filesystem has none.
class WholeFiles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        plat::use_named_temp_files(GetParam());
        tree.dir("drive");
        tree.dir("other");
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.path("drive"))}, tree.path("drive")), "");
    }
    void TearDown() override {
        headless_fail_writes(false);
        plat::dos_reset();
    }

    void prepare(Way way) {
        for (const char* name : {"drive/LIST.TXT", "other/LINK.TXT"}) unlink(tree.path(name).c_str());
        if (way == Way::new_file) return;
        tree.file("drive/LIST.TXT", OLD);
        tree.mode("drive/LIST.TXT", 0640);
        if (way == Way::write_over_linked) {
            ASSERT_EQ(link(tree.path("drive/LIST.TXT").c_str(), tree.path("other/LINK.TXT").c_str()), 0);
        }
    }

    // The list as the drive's C:\LIST.TXT, or by its host path.
    FILE* open_list(Way way, bool host) {
        if (host) return plat::open_host_file_whole(tree.path("drive/LIST.TXT"));
        return dos_fopen_whole("LIST.TXT", way == Way::append ? "at" : "wt");
    }

    // Writes the new list and ends as asked; in a child process for a
    // signal, which ends it.
    void write(Way way, End end, bool host = false) {
        if (end != End::signal) {
            FILE* stream = open_list(way, host);
            ASSERT_NE(stream, nullptr);
            if (end == End::write_failed) headless_fail_writes(true);
            bool written = true;
            for (int i = 0; i < LINES; ++i) written = written && std::fputs(LINE.c_str(), stream) >= 0;
            headless_fail_writes(false);
            if (end == End::abandoned) dos_fabandon(stream);
            else if (host) EXPECT_EQ(plat::commit_whole(stream), end == End::committed);
            else EXPECT_EQ(dos_fcommit(stream) == 0, end == End::committed);
            return;
        }
        plat::stop_prefetching();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            plat::install_signal_handling();
            FILE* stream = open_list(way, host);
            if (stream == nullptr) _exit(2);
            for (int i = 0; i < LINES / 2; ++i) std::fputs(LINE.c_str(), stream);
            std::fflush(stream);
            raise(SIGHUP);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGHUP);
    }

    std::vector<std::string> names_in(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tree.path(dir)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    dostest::TempTree tree;
};

// A drive's file by its DOS path, and a host file by its host path (which
// is never appended to).
TEST_P(WholeFiles, TheFileChangesOnlyWhenTheWholeWriteIsCommitted) {
    for (bool host : {false, true})
    for (Way way : {Way::new_file, Way::write_over, Way::write_over_linked, Way::append}) {
        if (host && way == Way::append) continue;
        for (End end : {End::committed, End::write_failed, End::abandoned, End::signal}) {
            SCOPED_TRACE(std::string(host ? "host path, " : "") + way_name(way) + ", " + end_name(end));
            ASSERT_NO_FATAL_FAILURE(prepare(way));
            ASSERT_NO_FATAL_FAILURE(write(way, end, host));

            const bool was_there = way != Way::new_file;
            const bool changed = end == End::committed;
            EXPECT_EQ(names_in("drive"), (changed || was_there ? std::vector<std::string>{"LIST.TXT"}
                                                                : std::vector<std::string>{}))
                << "nothing left beside it";
            if (!changed && !was_there) continue;
            const std::string expected = !changed ? OLD : way == Way::append ? OLD + new_text() : new_text(host);
            EXPECT_EQ(tree.read("drive/LIST.TXT"), expected);
            if (way == Way::write_over_linked) {
                EXPECT_EQ(tree.read("other/LINK.TXT"), expected) << "one file";
            }
            struct stat st {};
            ASSERT_EQ(stat(tree.path("drive/LIST.TXT").c_str(), &st), 0);
            if (was_there) {
                EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old file's mode";
            }
        }
    }
}

// Writing over another's file keeps its owner: root can give it, and a
// user who cannot writes in place.
TEST_P(WholeFiles, AFileWrittenOverKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of another owner";
    prepare(Way::write_over);
    ASSERT_EQ(chown(tree.path("drive/LIST.TXT").c_str(), 4321, 4321), 0);
    write(Way::write_over, End::committed);
    struct stat st {};
    ASSERT_EQ(stat(tree.path("drive/LIST.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(tree.read("drive/LIST.TXT"), new_text());
}

TEST_P(WholeFiles, WhatDosFopenRefusesIsRefused) {
    tree.dir("drive/SUB");
    tree.file("drive/RO.TXT", "read-only");
    tree.mode("drive/RO.TXT", 0444);
    for (const char* path : {"SUB", "RO.TXT", "C:\\", "NOWHERE\\X.TXT"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(dos_fopen_whole(path, "wt"), nullptr);
        EXPECT_EQ(dos_fopen_whole(path, "at"), nullptr);
    }
    EXPECT_EQ(tree.read("drive/RO.TXT"), "read-only");
}

// A host path is not a drive's: what is in its place is not followed nor
// written over unless it is a regular file, and nothing is left beside it.
TEST_P(WholeFiles, AHostFileIsOnlyARegularFileInAnExistingDirectory) {
    tree.dir("other/DIR");
    tree.file("other/TARGET", "the link's target");
    tree.link(tree.path("other/TARGET"), "other/LINK");
    tree.fifo("other/FIFO");
    const struct {
        const char* name;
        int err;
    } cases[] = {
        {"other/DIR", EISDIR}, {"other/LINK", ELOOP}, {"other/FIFO", ELOOP}, {"other/MISSING/LIST", ENOENT},
        {"other/", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_EQ(plat::open_host_file_whole(tree.path(c.name)), nullptr);
        EXPECT_EQ(errno, c.err);
    }
    EXPECT_EQ(tree.read("other/TARGET"), "the link's target");
    EXPECT_EQ(names_in("other"), (std::vector<std::string>{"DIR", "FIFO", "LINK", "TARGET"}));
}

INSTANTIATE_TEST_SUITE_P(Beside, WholeFiles, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

}  // namespace
