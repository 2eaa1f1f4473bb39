// The terminal under faults: resized to 40 x 10 and back while a scan runs
// or while files are compared, and signals that end a program at several
// moments.  Afterwards the shell in the pane has its normal screen back, the
// terminal is in cooked mode with echo, and the shell saw the status a
// signal gives (128 + its number).
#include <gtest/gtest.h>
#include <signal.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/holds.h"
#include "support/koz_screen.h"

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

// The parent pid in /proc/<pid>/stat.
int parent_of(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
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
        std::vector<std::string> argv = {
            "sh", "-c",
            "ulimit -c 0; \"$0\" \"$@\"; status=$?; printf 'modes:'; "
            "stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(icanon|echo|isig|icrnl|opost)$' | tr '\\n' ' '; "
            "echo; echo \"koz-exit=$status\"; exec sleep 600",
            KOZ_BINARY, "--drive", "C=" + (drive.empty() ? BigTree::root() : drive)};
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
        const bool report = KOZ_SANITIZED && signal_number == SIGSEGV && text.find("AddressSanitizer") != std::string::npos;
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
        return screen_->line(0).find("F1-Help F2-Disks") != std::string::npos && screen_->dump().find("Hit Esc to abort") != std::string::npos;
    })) << "drawn again whole, still scanning\n" << report();
    holds_->release(0);
    // The scan goes on to the list: the duplicates of F0.TXT stand first.
    EXPECT_TRUE(screen_->wait_until(
        [&] { return screen_->line(10).find("F0.TXT") != std::string::npos; }, 60s))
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

}  // namespace
