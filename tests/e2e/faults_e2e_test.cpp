// The terminal under faults: resized to 40 x 10 and back while a scan runs
// or while files are compared, and signals that end a program at several
// moments.  Afterwards the shell in the pane has its normal screen back, the
// terminal is in cooked mode with echo, and the shell saw the status a
// signal gives (128 + its number).  And a list file under SIGKILL, which
// nothing can undo: the old list, or its backup, survives.
#include <gtest/gtest.h>
#include <signal.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/holds.h"
#include "support/host_file.h"
#include "support/koz_screen.h"
#include "support/process.h"
#include "support/state_home.h"

namespace {

using namespace std::chrono_literals;

// 60,000 files in 200 directories, the same names in each (so the scan
// takes a second or two and finds duplicates), made once for all tests.
class BigTree {
public:
    static const std::string& root() {
        static BigTree tree;
        return tree.fixture_.root();
    }

private:
    BigTree() {
        for (int dir = 0; dir < 200; ++dir) {
            const std::string name = "D" + std::to_string(dir);
            fixture_.dir(name);
            for (int file = 0; file < 300; ++file) fixture_.file(name + "/F" + std::to_string(file) + ".TXT", "");
        }
        fixture_.dir("WORK");
        fixture_.dir("WORK/COPY");
        fixture_.file("WORK/READ.ME", "a text to view\n");
        fixture_.file("WORK/COPY/READ.ME", "a text to view\n");
    }
    FixtureTree fixture_;
};

// The parent pid in /proc/<pid>/stat; -1 for a process gone meanwhile.
// Read as a line: a stream's getline takes a read that fails (ESRCH, when
// the process ends between the open and the read) as the end of it, where
// reading through the buffer's iterators throws.
int parent_of(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    int parent = -1;
    rest >> state >> parent;
    return parent;
}

std::string command_name(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The koz process below the pane's shell, or -1.
int koz_pid_under(int ancestor) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return -1;
    int found = -1;
    while (dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0 || command_name(pid) != "koz") continue;
        for (int up = parent_of(pid); up > 1; up = parent_of(up)) {
            if (up == ancestor) found = pid;
            if (up == ancestor) break;
        }
    }
    closedir(proc);
    return found;
}

// The modes the shell printed after koz: each one on, none off.
void expect_cooked_with_echo(const std::string& screen) {
    const size_t from = screen.find("modes:");
    ASSERT_NE(from, std::string::npos) << screen;
    const std::string modes = " " + screen.substr(from + 6, screen.find('\n', from) - from - 6);
    for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost"}) {
        EXPECT_NE(modes.find(std::string(" ") + mode + " "), std::string::npos) << mode << " in" << modes;
        EXPECT_EQ(modes.find(std::string(" -") + mode + " "), std::string::npos) << mode << " in" << modes;
    }
}

// koz in the pane under a shell that, once koz has ended, prints the
// terminal's modes and koz's exit status and then waits.
class TerminalFaults : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& koz_args, const std::string& drive = "",
               const std::vector<ProgramHolds::Point>& holds = {}) {
        holds_ = std::make_unique<ProgramHolds>(holds);
        // clang-format off
        std::vector<std::string> argv = {
            "sh", "-c",
            "ulimit -c 0; \"$0\" \"$@\"; status=$?; printf 'modes:'; "
            "stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(icanon|echo|isig|icrnl|opost)$' | tr '\\n' ' '; "
            "echo; echo \"koz-exit=$status\"; exec sleep 600",
            KOZ_BINARY, "--drive", "C=" + (drive.empty() ? BigTree::root() : drive)};
        // clang-format on
        argv.insert(argv.end(), koz_args.begin(), koz_args.end());
        TmuxScreen::Options options;
        options.cwd = drive.empty() ? BigTree::root() + "/WORK" : drive;
        options.env = holds_->env();
        screen_ = std::make_unique<TmuxScreen>(argv, options);
        ASSERT_TRUE(screen_->wait_for("Select mode and drives to begin")) << screen_->dump();
        koz_ = koz_pid_under(screen_->pid());
        ASSERT_GT(koz_, 0);
    }

    // The screen and where the program is held, for a failure's message.
    std::string report() { return screen_->dump() + holds_->describe(); }

    // koz started and F5 pressed, held in the middle of its walk: the scan
    // is under way, however fast the machine.
    void start_scanning() {
        ASSERT_NO_FATAL_FAILURE(start({}, "", {{"find", "\\D50\\*.*"}}));
        ASSERT_TRUE(screen_->wait_reading_keys(koz_)) << report();
        screen_->keys({"F5"});
        ASSERT_TRUE(holds_->wait_held(0)) << report();
        ASSERT_TRUE(screen_->wait_for("Hit Esc to abort")) << report();
    }

    // The signal, then the shell's report: the screen is the shell's again,
    // cooked with echo, and the status is the signal's.
    void end_with(int signal_number) {
        ASSERT_EQ(kill(koz_, signal_number), 0);
        ASSERT_TRUE(screen_->wait_for("koz-exit=", 10s)) << screen_->dump();
        const std::string text = screen_->dump();
        // Under the sanitizers a fault signal ends in their report instead.
        const bool report =
            KOZ_SANITIZED && signal_number == SIGSEGV && text.find("AddressSanitizer") != std::string::npos;
        if (!report) {
            EXPECT_NE(text.find("koz-exit=" + std::to_string(128 + signal_number)), std::string::npos) << text;
        }
        expect_cooked_with_echo(text);
        EXPECT_EQ(text.find("F1-Help"), std::string::npos) << "the normal screen, not koz's: " << text;
        // Typed text echoes, as it does in a cooked terminal.
        screen_->type("typed-after-koz");
        EXPECT_TRUE(screen_->wait_for("typed-after-koz", 5s)) << screen_->dump();
    }

    std::unique_ptr<ProgramHolds> holds_;
    std::unique_ptr<TmuxScreen> screen_;
    int koz_ = -1;
};

TEST_F(TerminalFaults, ResizedSmallAndBackWhileScanningItScansOnAndRedraws) {
    ASSERT_NO_FATAL_FAILURE(start_scanning());
    screen_->resize(40, 10);
    EXPECT_TRUE(screen_->wait_for("KOZ needs a terminal of 80 x 25")) << report();
    screen_->resize(80, 25);
    EXPECT_TRUE(screen_->wait_until([&] {
        return screen_->line(0).find("F1-Help F2-Disks") != std::string::npos &&
               screen_->dump().find("Hit Esc to abort") != std::string::npos;
    })) << "drawn again whole, still scanning\n"
        << report();
    holds_->release(0);
    // The scan goes on to the list: the duplicates of F0.TXT stand first.
    EXPECT_TRUE(screen_->wait_until([&] { return screen_->line(10).find("F0.TXT") != std::string::npos; }, 60s))
        << report();
    EXPECT_NE(screen_->line(0).find("F1-Help F2-Disks"), std::string::npos) << report();
    EXPECT_NE(screen_->dump().find("Files     : 60002"), std::string::npos) << report();
    ASSERT_TRUE(screen_->wait_reading_keys(koz_));
    screen_->keys({"Escape"});
    EXPECT_TRUE(screen_->wait_for("koz-exit=0")) << report();
    expect_cooked_with_echo(screen_->dump());
}

// Files of one size to identify by their contents: 3 sparse ones of the
// same zeros, and two small ones.
class LargeSparseFiles {
public:
    static const std::string& root() {
        static LargeSparseFiles tree;
        return tree.fixture_.root();
    }

private:
    LargeSparseFiles() {
        for (const char* name : {"one.dat", "two.dat", "three.dat"}) {
            fixture_.file(name, "");
            if (truncate(fixture_.path(name).c_str(), off_t{500} << 20) != 0) ADD_FAILURE() << name;
        }
        fixture_.file("same1.txt", "same");
        fixture_.file("same2.txt", "same");
    }
    FixtureTree fixture_;
};

// The terminal shrunk and grown back between two moments the program
// draws: it lost what it showed, and is drawn again whole.
TEST_F(TerminalFaults, ResizedSmallAndBackWhileComparingItRedrawsEverything) {
    ASSERT_NO_FATAL_FAILURE(start({}, LargeSparseFiles::root(), {{"open", "\\TWO.DAT"}}));
    ASSERT_TRUE(screen_->wait_reading_keys(koz_)) << report();
    screen_->keys({"F4"});
    ASSERT_TRUE(screen_->wait_until([&] { return screen_->line(6).find("ALIAS") != std::string::npos; })) << report();
    ASSERT_TRUE(screen_->wait_reading_keys(koz_)) << report();
    screen_->keys({"F5"});
    ASSERT_TRUE(holds_->wait_held(0)) << report();
    ASSERT_TRUE(screen_->wait_for("Identifying duplicates by file contents")) << report();
    screen_->resize(40, 10);
    ASSERT_TRUE(screen_->wait_for("KOZ needs a terminal of 80 x 25")) << report();
    screen_->resize(80, 25);
    ASSERT_TRUE(screen_->wait_for("Identifying duplicates by file contents")) << report();
    holds_->release(0);
    ASSERT_TRUE(screen_->wait_until([&] { return screen_->line(10).find("SAME") != std::string::npos; }, 60s))
        << report();
    ASSERT_TRUE(screen_->wait_reading_keys(koz_)) << report();
    EXPECT_NE(screen_->line(0).find("F1-Help F2-Disks"), std::string::npos) << report();
    EXPECT_NE(screen_->line(2).find("Scan Stats"), std::string::npos) << report();
    EXPECT_NE(screen_->line(9).find("File Name"), std::string::npos) << report();
    EXPECT_NE(screen_->line(24).find("<PgUp> <PgDn>"), std::string::npos) << report();
    screen_->keys({"Escape"});
    EXPECT_TRUE(screen_->wait_for("koz-exit=0")) << report();
}

TEST_F(TerminalFaults, SignalsLeaveAUsableTerminal) {
    struct Case {
        const char* when;
        int signal_number;
        std::vector<std::string> keys;  // to get there from the main screen; "=text" is typed
        const char* shown;              // what is on screen then
    };
    const Case cases[] = {
        {"on the main screen", SIGTERM, {}, "Select mode and drives to begin"},
        {"on the main screen", SIGHUP, {}, "Select mode and drives to begin"},
        {"during a scan", SIGTERM, {"F5"}, "Hit Esc to abort"},
        {"during a scan", SIGHUP, {"F5"}, "Hit Esc to abort"},
        {"in the drive dialog", SIGHUP, {"F2"}, "Select disk(s) to process"},
        {"in the list output dialog", SIGTERM, {"F5", "F9"}, "KOZLIST.LOG"},
        {"in the viewer", SIGTERM, {"F3", "=READ.ME", "Enter", "F5", "F10"}, "a text to view"},
        {"in help", SIGHUP, {"F1"}, "INTRODUCTION"},
        // Every signal that ends a program, and faults sent from outside.
        {"during a scan", SIGUSR1, {"F5"}, "Hit Esc to abort"},
        {"during a scan", SIGALRM, {"F5"}, "Hit Esc to abort"},
        {"during a scan", SIGSEGV, {"F5"}, "Hit Esc to abort"},
        {"in the drive dialog", SIGABRT, {"F2"}, "Select disk(s) to process"},
        {"on the main screen", SIGRTMIN + 3, {}, "Select mode and drives to begin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + ", " + strsignal(c.signal_number));
        if (c.keys == std::vector<std::string>{"F5"}) {
            ASSERT_NO_FATAL_FAILURE(start_scanning());
            end_with(c.signal_number);
            screen_.reset();
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(start({}));
        for (const std::string& key : c.keys) {
            ASSERT_TRUE(screen_->wait_reading_keys(koz_, 20s)) << screen_->dump();
            if (key[0] == '=') {
                screen_->type(key.substr(1));
            } else {
                screen_->keys({key});
            }
        }
        ASSERT_TRUE(screen_->wait_for(c.shown, 30s)) << report();
        end_with(c.signal_number);
        screen_.reset();
    }
}

// A list of 10 MB that an unattended run is told to write over or append
// to, killed by SIGKILL once held at a moment of the write.  The new list is
// small (two writes of the stream; twenty where it is written over beside,
// with nothing of the old to copy); the old contents are what must survive.
class KilledListWrites : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"c", "c/a", "c/b", "links"}) tree_.dir(dir);
        for (int i = 0; i < 300; ++i) {
            for (const char* dir : {"c/a/F", "c/b/F"}) tree_.file(dir + std::to_string(i) + ".TXT", "");
        }
    }

    static const std::string& old_list() {
        static const std::string text = [] {
            std::string rows;
            rows.reserve(size_t{10} << 20);
            for (int row = 0; rows.size() < (size_t{10} << 20); ++row)
                rows += "an old row " + std::to_string(row) + "\r\n";
            return rows;
        }();
        return text;
    }
    std::string list() const { return tree_.path("c/IP.LST"); }

    // The old list, with a second name when it must be written in place:
    // a list that cannot be renamed over, even by root.
    void put_old_list(bool linked) {
        std::filesystem::remove(list());
        std::filesystem::remove(tree_.path("links/IP.LST"));
        tree_.file("c/IP.LST", old_list());
        if (linked) std::filesystem::create_hard_link(list(), tree_.path("links/IP.LST"));
    }

    // koz told to write the list, answering `answer` for the one there,
    // killed once it is held at the point.
    void run_killed(char answer, const ProgramHolds::Point& point) {
        ProgramHolds holds({point});
        std::vector<std::string> env = holds.env();
        env.push_back(state_.env());
        auto screen = start_koz({"--drive", "C=" + tree_.path("c"), "/l=ip.lst"}, tree_.path("c"), env);
        ASSERT_TRUE(screen->wait_for("IP.LST already exists.")) << screen->dump();
        screen->type(std::string(1, answer));
        ASSERT_TRUE(holds.wait_held(0)) << screen->dump() << holds.describe();
        const int koz = koz_pid_under(screen->pid());
        ASSERT_GT(koz, 0);
        ASSERT_EQ(kill(koz, SIGKILL), 0);
        ASSERT_EQ(screen->wait_exit(), 128 + SIGKILL) << screen->dump();
    }

    static std::vector<std::string> names_in(const std::string& dir) { return names_in_host_dir(dir); }

    FixtureTree tree_;
    ScratchStateHome state_;
};

// How the list is written: over the old one or after it, beside it or,
// with a second name, in place.
struct KilledWrite {
    const char* name;
    char answer;
    bool in_place;
};

void PrintTo(const KilledWrite& write, std::ostream* out) { *out << write.name; }

class KilledListWrite : public KilledListWrites, public ::testing::WithParamInterface<KilledWrite> {};

// Killed while the old contents are copied (into the backup, or into the
// appended list beside the old one) or while the new rows are written: the
// old list is as it was and nothing is left beside it, or, where it is
// written in place, its backup holds its very bytes and the next run says
// where, before anything else.
TEST_P(KilledListWrite, TheOldListOrItsBackupSurvivesAKillAnywhereInTheWrite) {
    const KilledWrite& c = GetParam();
    const size_t size = old_list().size();
    std::vector<ProgramHolds::Point> points;
    if (c.in_place || c.answer == 'a') {
        for (size_t k = 0; k < 18; ++k) points.push_back({"copy", std::to_string(size * k / 18)});
    }
    // The stream's first write and its second.
    const size_t rows_from = c.answer == 'a' ? size : 0;
    for (size_t offset : {rows_from, rows_from + 1}) points.push_back({"write", std::to_string(offset)});
    // Written over beside, the old list is never touched: what must hold is
    // that nothing is left beside it, at each write of a new list of twenty
    // writes of the stream (64 KiB each) and more.
    if (!c.in_place && c.answer == 'w') {
        for (int i = 300; i < 9000; ++i) {
            for (const char* dir : {"c/a/F", "c/b/F"}) tree_.file(dir + std::to_string(i) + ".TXT", "");
        }
        for (size_t k = 2; k < 20; ++k) points.push_back({"write", std::to_string(k * 65536)});
    }

    for (const ProgramHolds::Point& point : points) {
        SCOPED_TRACE("killed at " + point.kind + " " + point.where);
        ASSERT_NO_FATAL_FAILURE(put_old_list(c.in_place));
        const std::vector<std::string> before = names_in(tree_.path("c"));
        ASSERT_NO_FATAL_FAILURE(run_killed(c.answer, point));

        EXPECT_EQ(names_in(tree_.path("c")), before) << "nothing left beside the list";
        const std::vector<std::string> backups = names_in(state_.backups());
        if (!c.in_place || point.kind == "copy") {
            EXPECT_TRUE(read_host_file(list()) == old_list()) << "the old list as it was";
            EXPECT_EQ(backups, std::vector<std::string>{}) << "no backup but a whole one";
            continue;
        }
        ASSERT_EQ(backups.size(), 1u);
        const std::string backup = state_.backups() + "/" + backups[0];
        EXPECT_TRUE(read_host_file(backup) == old_list()) << "the backup holds the old list's bytes";

        ProcessOptions options;
        options.cwd = tree_.path("c");
        options.env_add = {state_.env()};
        const ProcessResult next = run_process({KOZ_BINARY, "--drive", "C=" + tree_.path("c")}, options);
        EXPECT_EQ(next.exit_code, 0) << next.err;
        EXPECT_EQ(next.err.rfind("koz: a backup of " + list() + " from a run that was killed is at " + backup +
                                     "; the list may be incomplete.\n",
                                 0),
                  0u)
            << next.err;
        std::filesystem::remove(backup);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, KilledListWrite,
                         ::testing::Values(KilledWrite{"WrittenOverBeside", 'w', false},
                                           KilledWrite{"AppendedBeside", 'a', false},
                                           KilledWrite{"WrittenOverInPlace", 'w', true},
                                           KilledWrite{"AppendedInPlace", 'a', true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A person starting koz after such a kill is told in a box as well; the
// backup stays until they have seen to it.
TEST_F(KilledListWrites, AnInteractiveRunAfterAKillShowsTheBackupInABox) {
    ASSERT_NO_FATAL_FAILURE(put_old_list(true));
    ASSERT_NO_FATAL_FAILURE(run_killed('w', {"write", "1"}));
    ASSERT_EQ(names_in(state_.backups()).size(), 1u);

    auto screen = start_koz({"--drive", "C=" + tree_.path("c")}, tree_.path("c"), {state_.env()});
    ASSERT_TRUE(screen->wait_for("A killed run left a backup of IP.LST.")) << screen->dump();
    EXPECT_TRUE(screen->press("Enter", [&] { return screen->wait_for("Select mode and drives to begin"); }))
        << screen->dump();
    EXPECT_EQ(screen->dump().find("A killed run left"), std::string::npos) << screen->dump();
    ASSERT_TRUE(screen->wait_reading_keys()) << screen->dump();
    screen->keys({"Escape"});
    EXPECT_EQ(screen->wait_exit(), 0) << screen->dump();
    EXPECT_EQ(names_in(state_.backups()).size(), 1u);
}

}  // namespace
