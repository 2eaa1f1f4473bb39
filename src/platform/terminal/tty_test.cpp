// Opening the controlling terminal, in a child process of its own session
// (with or without a terminal of its own), and giving it back at exit.
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/test_pty.h"

namespace {

// Runs check in a child that leads a new session: no controlling terminal,
// unless give_terminal makes a pseudo-terminal its controlling one.  The
// child's exit code is check's answer.
int in_new_session(bool give_terminal, const char* term, int (*check)()) {
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (give_terminal) {
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(90);
            if (open(ptsname(master), O_RDWR) < 0) _exit(91);  // the first terminal a leader opens is its own
        }
        setenv("TERM", term, 1);
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TtyOpen, NoControllingTerminalMeansHeadless) {
    EXPECT_EQ(in_new_session(false, "xterm", [] { return plat::tty_open() ? 1 : 0; }), 0);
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
