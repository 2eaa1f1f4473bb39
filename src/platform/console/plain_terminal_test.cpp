// The console on a real terminal, before the kit starts: what a program
// prints on standard output between two console writes shows in the
// console's attribute of that moment.
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/test_pty.h"

namespace {

// Standard output into the terminal for the duration.
class OutputInto {
public:
    explicit OutputInto(int fd) : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        dup2(fd, STDOUT_FILENO);
    }
    ~OutputInto() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    OutputInto(const OutputInto&) = delete;
    OutputInto& operator=(const OutputInto&) = delete;

private:
    int saved_;
};

TEST(ConsoleOnTheTerminal, StandardOutputTakesTheAttributeSetLast) {
    ASSERT_EQ(headless_start({}), "");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    plat::TestPty pty;
    ASSERT_TRUE(pty.ok() && pty.attach("xterm-256color"));
    std::string sent;
    {
        OutputInto output(pty.terminal_fd());
        con_textattr(0x1F);
        con_cputs("BANNER");
        con_textattr(0x07);
        std::fputs("usage\n", stdout);
        con_textattr(0x0F);
        std::fputs("more\n", stdout);
        sent = pty.take_output();
    }
    con_textattr(0x07);
    const std::string sgr0 = "\033(B\033[m";
    const size_t banner = sent.find("BANNER");
    const size_t usage = sent.find("usage");
    ASSERT_NE(banner, std::string::npos) << sent;
    ASSERT_NE(usage, std::string::npos) << sent;
    EXPECT_EQ(sent.substr(banner + 6, usage - banner - 6), sgr0) << "the terminal's own colours again";
    EXPECT_EQ(sent.substr(usage + 7, sent.find("more") - usage - 7), sgr0 + "\033[97m\033[40m")
        << "bright white on black";
}

// A busy program that reads no key is seen: the console's writes reach the
// kit's screen on the terminal as they are made.
TEST(ConsoleOnTheTerminal, WritesWhileBusyAreShownOnTheScreen) {
    ASSERT_EQ(headless_start({}), "");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    plat::TestPty pty;
    ASSERT_TRUE(pty.ok() && pty.attach("xterm-256color"));
    ASSERT_TRUE(plat::screen_start());
    pty.take_output();
    con_gotoxy(1, 8);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) con_cputs("C");
    EXPECT_NE(pty.take_output().find("CCC"), std::string::npos);
    plat::screen_stop();
}

}  // namespace
