// Files written whole or not at all: whatever ends a write before
// dos_fcommit (a failed write, dos_fabandon, a signal that ends the
// process), the file is as it was, and nothing else is left in its
// directory; a committed write is the whole new file, with the old one's
// mode and owner.  A file written in place has its old contents in a
// backup until then, which a SIGKILL leaves behind, and the next run finds.
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_test_support.h"
#include "platform/dos/list_backups.h"
#include "platform/headless.h"
#include "platform/hostfs/listing_prefetch.h"
#include "platform/runtime/signals.h"
#include "support/host_file.h"
#include "support/state_home.h"

namespace {

using dostest::drive_option;

const std::string OLD = "the old list\r\n";
const std::string LINE = "a line of the new list\n";  // stored with CR LF
constexpr int LINES = 4000;                           // larger than any stream buffer

enum class Way { new_file, write_over, write_over_linked, append, append_linked };
enum class End { committed, write_failed, abandoned, signal, killed };

const char* way_name(Way way) {
    switch (way) {
    case Way::new_file: return "a new file";
    case Way::write_over: return "written over";
    case Way::write_over_linked: return "written over, with a second name";
    case Way::append: return "appended to";
    case Way::append_linked: return "appended to, with a second name";
    }
    return "";
}
const char* end_name(End end) {
    switch (end) {
    case End::committed: return "committed";
    case End::write_failed: return "a write failed";
    case End::abandoned: return "abandoned";
    case End::signal: return "SIGHUP during the write";
    case End::killed: return "SIGKILL during the write";
    }
    return "";
}

bool appends(Way way) { return way == Way::append || way == Way::append_linked; }
// A file with a second name cannot be replaced: it is written in place.
bool in_place(Way way) { return way == Way::write_over_linked || way == Way::append_linked; }

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
        if (in_place(way)) {
            ASSERT_EQ(link(tree.path("drive/LIST.TXT").c_str(), tree.path("other/LINK.TXT").c_str()), 0);
        }
    }

    // The list as the drive's C:\LIST.TXT, or by its host path.
    FILE* open_list(Way way, bool host) {
        if (host) return plat::open_host_file_whole(tree.path("drive/LIST.TXT"));
        return dos_fopen_whole("LIST.TXT", appends(way) ? "at" : "wt");
    }

    // Writes the new list and ends as asked; in a child process for a
    // signal, which ends it.
    void write(Way way, End end, bool host = false) {
        if (end != End::signal && end != End::killed) {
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
            raise(end == End::killed ? SIGKILL : SIGHUP);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), end == End::killed ? SIGKILL : SIGHUP);
    }

    std::vector<std::string> names_in(const std::string& dir) { return names_in_host_dir(tree.path(dir)); }
    std::vector<std::string> backups() { return names_in_host_dir(state.backups()); }

    dostest::TempTree tree;
    ScratchStateHome state;
};

// A drive's file by its DOS path, and a host file by its host path (which
// is never appended to).  A SIGKILL cannot be undone: the old file is left
// as it was where the new one is written beside it, and its old contents are
// in a backup where it is written in place.
TEST_P(WholeFiles, TheFileChangesOnlyWhenTheWholeWriteIsCommitted) {
    for (bool host : {false, true})
        for (Way way : {Way::new_file, Way::write_over, Way::write_over_linked, Way::append, Way::append_linked}) {
            if (host && appends(way)) continue;
            for (End end : {End::committed, End::write_failed, End::abandoned, End::signal, End::killed}) {
                SCOPED_TRACE(std::string(host ? "host path, " : "") + way_name(way) + ", " + end_name(end));
                ASSERT_NO_FATAL_FAILURE(prepare(way));
                ASSERT_NO_FATAL_FAILURE(write(way, end, host));

                const bool was_there = way != Way::new_file;
                const bool changed = end == End::committed;
                const bool killed = end == End::killed;
                // A named file beside its place is left by a SIGKILL, an unnamed one never.
                if (!(killed && GetParam())) {
                    EXPECT_EQ(names_in("drive"), (changed || was_there ? std::vector<std::string>{"LIST.TXT"}
                                                                       : std::vector<std::string>{}))
                        << "nothing left beside it";
                }
                if (killed && in_place(way)) {
                    const std::vector<std::string> left = backups();
                    ASSERT_EQ(left.size(), 1u) << "the old contents kept";
                    EXPECT_EQ(read_whole(state.backups() + "/" + left[0]), OLD);
                    std::filesystem::remove(state.backups() + "/" + left[0]);
                    continue;
                }
                EXPECT_EQ(backups(), std::vector<std::string>{}) << "no backup left";
                if (!changed && !was_there) continue;
                const std::string expected = !changed ? OLD : appends(way) ? OLD + new_text() : new_text(host);
                EXPECT_EQ(tree.read("drive/LIST.TXT"), expected);
                if (in_place(way)) {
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

// While a file is written in place, its old contents are in a backup of
// their own, named after the file, that only the user may reach; a run
// that starts meanwhile does not take it for a killed run's.
TEST_P(WholeFiles, AFileWrittenInPlaceHasItsOldContentsInABackupUntilTheEnd) {
    for (Way way : {Way::write_over_linked, Way::append_linked}) {
        for (End end : {End::committed, End::abandoned}) {
            SCOPED_TRACE(std::string(way_name(way)) + ", " + end_name(end));
            ASSERT_NO_FATAL_FAILURE(prepare(way));
            FILE* stream = open_list(way, false);
            ASSERT_NE(stream, nullptr);
            for (int i = 0; i < LINES; ++i) std::fputs(LINE.c_str(), stream);

            const std::vector<std::string> held = backups();
            ASSERT_EQ(held.size(), 1u);
            const std::string name = held[0];
            std::string expected_start;
            for (char c : tree.path("drive/LIST.TXT"))
                expected_start += c == '/' ? std::string("%2F") : std::string(1, c);
            expected_start += ".";
            EXPECT_EQ(name.rfind(expected_start, 0), 0u) << name;
            EXPECT_EQ(name.substr(name.size() - 4), ".bak") << name;
            EXPECT_EQ(read_whole(state.backups() + "/" + name), OLD);
            struct stat st {};
            ASSERT_EQ(stat((state.backups() + "/" + name).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            ASSERT_EQ(stat(state.backups().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_TRUE(plat::left_backups().empty()) << "a live run's";

            if (end == End::committed) EXPECT_EQ(dos_fcommit(stream), 0);
            else dos_fabandon(stream);
            EXPECT_EQ(backups(), std::vector<std::string>{});
            EXPECT_EQ(tree.read("drive/LIST.TXT"), end == End::abandoned ? OLD
                                                   : appends(way)        ? OLD + new_text()
                                                                         : new_text());
        }
    }
}

// Backup directories that cannot be trusted, or made.
struct BadBackupDir {
    const char* what;
    bool needs_root;
    void (*make)(const std::string& state_home);
};
// clang-format off
const BadBackupDir bad_backup_dirs[] = {
    {"group and others may read it", false,
     [](const std::string& home) { mkdir((home + "/koz").c_str(), 0755); chmod((home + "/koz").c_str(), 0755); }},
    {"a symbolic link to a directory of the user's", false,
     [](const std::string& home) {
         mkdir((home + "/real").c_str(), 0700);
         symlink((home + "/real").c_str(), (home + "/koz").c_str());
     }},
    {"another user's", true,
     [](const std::string& home) { mkdir((home + "/koz").c_str(), 0700); chown((home + "/koz").c_str(), 4321, 4321); }},
    {"a file in its place", false, [](const std::string& home) { std::ofstream(home + "/koz") << "a file"; }},
};
// clang-format on

// No backup, no write in place: the file is refused as a file that may not
// be written is.
TEST_P(WholeFiles, AFileIsNotWrittenInPlaceWithoutABackup) {
    for (const BadBackupDir& bad : bad_backup_dirs) {
        if (bad.needs_root && geteuid() != 0) continue;
        for (Way way : {Way::write_over_linked, Way::append_linked}) {
            for (bool host : {false, true}) {
                if (host && appends(way)) continue;
                SCOPED_TRACE(std::string(bad.what) + ", " + way_name(way) + (host ? ", host path" : ""));
                ScratchStateHome scratch;
                bad.make(scratch.dir());
                const std::vector<std::string> before = names_in_host_dir(scratch.dir());
                ASSERT_NO_FATAL_FAILURE(prepare(way));
                errno = 0;
                EXPECT_EQ(open_list(way, host), nullptr);
                if (!host) {
                    EXPECT_EQ(dos_last_error(), DOSERR_ACCESS_DENIED);
                } else {
                    EXPECT_NE(errno, 0);
                }
                EXPECT_EQ(tree.read("drive/LIST.TXT"), OLD);
                EXPECT_EQ(names_in("drive"), std::vector<std::string>{"LIST.TXT"});
                EXPECT_EQ(names_in_host_dir(scratch.dir()), before) << "nothing made there";
                EXPECT_EQ(names_in_host_dir(scratch.dir() + "/real"), std::vector<std::string>{});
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
        // clang-format off
    } cases[] = {
        {"other/DIR", EISDIR}, {"other/LINK", ELOOP}, {"other/FIFO", ELOOP}, {"other/MISSING/LIST", ENOENT},
        {"other/", EISDIR},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        EXPECT_EQ(plat::open_host_file_whole(tree.path(c.name)), nullptr);
        EXPECT_EQ(errno, c.err);
    }
    EXPECT_EQ(tree.read("other/TARGET"), "the link's target");
    EXPECT_EQ(names_in("other"), (std::vector<std::string>{"DIR", "FIFO", "LINK", "TARGET"}));
}

// The backups that killed runs left, as a run finds them when it starts.
class LeftBackups : public ::testing::Test {
protected:
    void SetUp() override { mkdir(state.backups().c_str(), 0700); }
    void TearDown() override { plat::dos_reset(); }
    std::string make(const std::string& name, const std::string& content = OLD) {
        const std::string path = state.backups() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    ScratchStateHome state;
};

TEST_F(LeftBackups, ABackupIsNamedAfterItsFilesPathAndTheTime) {
    dostest::TimeZone utc("UTC0");
    const struct {
        const char* path;
        std::time_t when;
        int attempt;
        const char* name;
    } cases[] = {
        {"/srv/data/IP.LST", 1799020799, 0, "%2Fsrv%2Fdata%2FIP.LST.20270103-235959.bak"},
        {"/srv/data/IP.LST", 1799020799, 1, "%2Fsrv%2Fdata%2FIP.LST.20270103-235959-2.bak"},
        {"/a%b/100%.txt", 0, 0, "%2Fa%25b%2F100%25.txt.19700101-000000.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(plat::backup_file_name(c.path, c.when, c.attempt), c.name);
    }
    // A path longer than a name keeps its end, from a whole '/' on.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "/d" + std::to_string(i);
    deep += "/IP.LST";
    const std::string name = plat::backup_file_name(deep, 1799020799, 0);
    EXPECT_LE(name.size(), size_t{NAME_MAX});
    EXPECT_GE(name.size(), size_t{NAME_MAX} - 8) << "as much as fits";
    EXPECT_EQ(name.rfind("...%2Fd", 0), 0u) << name;
    const std::string end = "%2FIP.LST.20270103-235959.bak";
    EXPECT_EQ(name.substr(name.size() - end.size()), end) << name;
}

// Each backup told on standard error with the file it keeps, and the text
// of a box for each; what is no backup, or a live run's, is passed over.
TEST_F(LeftBackups, TheBackupsOfKilledRunsAreToldAtStartUp) {
    const std::time_t when = 1799020799;
    const std::string long_name = "a list with a long long name.txt";
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "/d" + std::to_string(i);
    const std::string ip = make(plat::backup_file_name("/srv/data/IP.LST", when, 0));
    const std::string resume = make(plat::backup_file_name("/a%b/r\xC3\xA9sum\xC3\xA9.txt", when, 1));
    const std::string cut = make(plat::backup_file_name(deep + "/" + long_name, when, 0));
    for (const char* other : {"notes.txt", ".koz-12345678.tmp", "%2Fx.bak", "%2Fx.2027010-235959.bak",
                              ".20270103-235959.bak", "%2Fx.20270103-235959x.bak"})
        make(other);
    mkdir((state.backups() + "/" + plat::backup_file_name("/a/directory", when, 0)).c_str(), 0700);
    symlink(ip.c_str(), (state.backups() + "/" + plat::backup_file_name("/a/link", when, 0)).c_str());
    const std::string live = make(plat::backup_file_name("/a/live run's", when, 0));
    const int held = open(live.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    ::testing::internal::CaptureStderr();
    plat::tell_left_backups();
    const std::string told = ::testing::internal::GetCapturedStderr();
    close(held);

    const std::string end = " from a run that was killed is at ";
    const std::string incomplete = "; the list may be incomplete.\n";
    const size_t third = told.find("koz: a backup of ...");
    ASSERT_NE(third, std::string::npos) << told;
    EXPECT_EQ(told.substr(0, third), "koz: a backup of /a%b/r\xC3\xA9sum\xC3\xA9.txt" + end + resume + incomplete +
                                         "koz: a backup of /srv/data/IP.LST" + end + ip + incomplete);
    // The end of a path too long for a name.
    const std::string last = told.substr(third + 20);
    const std::string kept = last.substr(0, last.find(end));
    EXPECT_GT(kept.size(), 150u) << last;
    EXPECT_EQ(kept[0], '/') << "a whole directory's name";
    EXPECT_EQ((deep + "/" + long_name).substr(deep.size() + 1 + long_name.size() - kept.size()), kept);
    EXPECT_EQ(last.substr(kept.size()), end + cut + incomplete);
    EXPECT_STREQ(dos_left_backup_note(0), "A killed run left a backup of r\x82sum\x82.txt.");
    EXPECT_STREQ(dos_left_backup_note(1), "A killed run left a backup of IP.LST.");
    EXPECT_EQ(dos_left_backup_note(2),
              "A killed run left a backup of ..." + long_name.substr(long_name.size() - 24) + ".");
    EXPECT_EQ(dos_left_backup_note(3), nullptr);
    EXPECT_EQ(dos_left_backup_note(-1), nullptr);
    EXPECT_LE(std::strlen(dos_left_backup_note(2)), 60u) << "a message box's line";
    plat::dos_reset();
    EXPECT_EQ(dos_left_backup_note(0), nullptr);
}

// A directory that others may reach, or that is not the user's own, may
// hold anything: nothing in it is told.
TEST_F(LeftBackups, ADirectoryThatCannotBeTrustedIsNotRead) {
    const std::string name = plat::backup_file_name("/srv/data/IP.LST", 1799020799, 0);
    for (const BadBackupDir& bad : bad_backup_dirs) {
        if (bad.needs_root && geteuid() != 0) continue;
        SCOPED_TRACE(bad.what);
        ScratchStateHome scratch;
        bad.make(scratch.dir());
        for (const char* dir : {"/koz/", "/real/"}) std::ofstream(scratch.dir() + dir + name) << OLD;
        EXPECT_TRUE(plat::left_backups().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Beside, WholeFiles, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

}  // namespace
