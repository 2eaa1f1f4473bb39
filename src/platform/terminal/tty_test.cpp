// Opening the controlling terminal, in a child process of its own session
// (with or without a terminal of its own, with its standard input and
// output on a terminal or not), and giving it back at exit.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/test_pty.h"

namespace {

// A new pseudo-terminal's end for a program, opened with flags; -1 when
// none can be had.  A session leader's first one without O_NOCTTY becomes
// its controlling terminal.
int new_terminal(int flags) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    return open(ptsname(master), flags);  // the master stays open with the child
}

// What a child's standard input and output are.
enum class Standard { null_device, one_terminal, terminal_input_only, two_terminals };

bool give_standard(Standard standard) {
    const int null = open("/dev/null", O_RDWR);
    int in = null, out = null;
    if (standard != Standard::null_device) in = out = new_terminal(O_RDWR | O_NOCTTY);
    if (standard == Standard::terminal_input_only) out = null;
    if (standard == Standard::two_terminals) out = new_terminal(O_RDWR | O_NOCTTY);
    return in >= 0 && out >= 0 && dup2(in, STDIN_FILENO) == STDIN_FILENO && dup2(out, STDOUT_FILENO) == STDOUT_FILENO;
}

// Runs check in a child that leads a new session: no controlling terminal,
// unless give_terminal makes a pseudo-terminal its controlling one, and
// its standard input and output as given.  The child's exit code is
// check's answer.
int in_new_session(bool give_terminal, const char* term, int (*check)(), Standard standard = Standard::null_device) {
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (give_terminal && new_terminal(O_RDWR) < 0) _exit(90);
        if (!give_standard(standard)) _exit(91);
        setenv("TERM", term, 1);
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

dev_t device_of(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? st.st_rdev : 0;
}

// Which terminal tty_open took: 0 none, 1 the controlling one, 2 the one of
// standard input and output; 3 another; 4 when giving it up closed
// standard input.
int terminal_taken() {
    const int controlling = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (!plat::tty_open()) return 0;
    const dev_t taken = device_of(plat::runtime().tty_fd);
    plat::tty_release();
    if (fcntl(STDIN_FILENO, F_GETFD) < 0) return 4;
    if (controlling >= 0 && taken == device_of(controlling)) return 1;
    return taken == device_of(STDIN_FILENO) ? 2 : 3;
}

// Without a controlling terminal (su user -c koz, setsid) the terminal that
// standard input and output both are is the terminal; output to elsewhere
// is no screen.
TEST(TtyOpen, TakesTheControllingTerminalElseTheOneOfStandardInputAndOutput) {
    struct Case {
        const char* what;
        bool controlling;
        Standard standard;
        int taken;
    };
    const Case cases[] = {
        {"no terminal at all", false, Standard::null_device, 0},
        {"input and output on one terminal", false, Standard::one_terminal, 2},
        {"output elsewhere", false, Standard::terminal_input_only, 0},
        {"output on another terminal", false, Standard::two_terminals, 0},
        {"a controlling terminal too", true, Standard::one_terminal, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(in_new_session(c.controlling, "xterm", terminal_taken, c.standard), c.taken) << c.what;
    }
}

TEST(TtyOpen, OpensTheControllingTerminalAndReadsItsColours) {
    auto colours_by_8 = [] {  // an exit code stops at 255
        if (!plat::tty_open() || plat::runtime().tty_fd < 0) return 99;
        return plat::tty_colors() / 8;
    };
    EXPECT_EQ(in_new_session(true, "xterm", colours_by_8), 1);
    EXPECT_EQ(in_new_session(true, "xterm-256color", colours_by_8), 32);
    EXPECT_EQ(in_new_session(true, "xterm-mono", colours_by_8), 0);
    EXPECT_EQ(in_new_session(true, "no-such-terminal-type", colours_by_8), 1) << "taken as an xterm";
}

TEST(TerminalClose, StopsTheScreenAndRestoresSettings) {
    plat::TestPty pty;
    ASSERT_TRUE(pty.ok() && pty.attach("xterm-256color"));
    ASSERT_TRUE(plat::screen_start());
    pty.take_output();
    plat::terminal_close();
    EXPECT_FALSE(plat::runtime().screen_active);
    const std::string sent = pty.take_output();
    EXPECT_NE(sent.find("\033[?1049l"), std::string::npos) << "the normal screen is back";
    EXPECT_NE(sent.find("\033(B\033[m"), std::string::npos) << "attributes reset";
    termios now{};
    ASSERT_EQ(tcgetattr(pty.terminal_fd(), &now), 0);
    EXPECT_NE(now.c_lflag & ICANON, 0u);
    EXPECT_NE(now.c_lflag & ECHO, 0u);
}

}  // namespace
