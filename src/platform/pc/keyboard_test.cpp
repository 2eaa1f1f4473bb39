#include <chrono>
#include <clocale>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/pc/pc_state.h"
#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/test_pty.h"
#include "platform/video/video_state.h"
#include "support/file_faults.h"

namespace {

using namespace std::chrono_literals;

class HeadlessKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        plat::runtime().headless = true;
        plat::keyboard_reset();
    }
};

TEST_F(HeadlessKeyboard, ScriptInOrderThenEsc) {
    headless_push_keys({KEYWORD_F1, typed_key_word('a')});
    headless_push_key(KEYWORD_ENTER);
    EXPECT_EQ(headless_keys_left(), 3);
    EXPECT_EQ(bios_key_ready(), 1);
    EXPECT_EQ(bios_key_ready(), 1) << "asking takes nothing away";
    EXPECT_EQ(bios_read_key(), KEYWORD_F1);
    EXPECT_EQ(bios_read_key(), typed_key_word('a'));
    EXPECT_EQ(bios_read_key(), KEYWORD_ENTER);
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(bios_key_ready(), 0);
    EXPECT_EQ(bios_read_key(), KEYWORD_ESC) << "nothing queued: an unattended run cannot hang";
    EXPECT_EQ(bios_read_key(), KEYWORD_ESC);
}

// Without a terminal standard input is the NUL device; a test may make
// its script a person's typing.
TEST_F(HeadlessKeyboard, StandardInputIsTheNulDeviceUnlessTheScriptIsTyping) {
    uint16_t info = 0;
    ASSERT_EQ(headless_start({}), "");
    ASSERT_EQ(dos_ioctl_device_info(0, &info), 0);
    EXPECT_EQ(info, DEVINFO_DEVICE | DEVINFO_NUL);
    HeadlessConfig typing;
    typing.console_keyboard = true;
    ASSERT_EQ(headless_start(typing), "");
    ASSERT_EQ(dos_ioctl_device_info(0, &info), 0);
    EXPECT_EQ(info, DEVINFO_DEVICE | DEVINFO_CONSOLE_IN | DEVINFO_CONSOLE_OUT);
    EXPECT_EQ(dos_ioctl_device_info(1, &info), -1) << "only standard input is described";
    ASSERT_EQ(headless_start({}), "");
}

TEST_F(HeadlessKeyboard, ResetEmptiesTheScript) {
    headless_push_keys({typed_key_word('a'), typed_key_word('b')});
    plat::keyboard_reset();
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(bios_key_ready(), 0);
}

TEST_F(HeadlessKeyboard, TheKeyHookRunsAtEveryPollAndBeforeEveryReadUntilReset) {
    std::string calls;
    headless_before_key([&calls, reads = 0](bool is_poll) mutable {
        calls += is_poll ? 'p' : 'r';
        // A key pushed before a read is the one read; the hook's own state
        // lasts from call to call, and its keyboard calls do not run it again.
        if (!is_poll && ++reads == 1) {
            headless_push_key(typed_key_word('a'));
            EXPECT_EQ(bios_key_ready(), 1);
        }
    });
    EXPECT_EQ(bios_key_ready(), 0);
    EXPECT_EQ(bios_read_key(), typed_key_word('a'));
    EXPECT_EQ(bios_read_key(), KEYWORD_ESC);
    EXPECT_EQ(calls, "prr");
    // The hook may take itself away while it runs.
    headless_before_key([&](bool) {
        calls += 'x';
        headless_before_key(nullptr);
    });
    bios_key_ready();
    bios_key_ready();
    EXPECT_EQ(calls, "prrx");
    headless_before_key([&](bool) { calls += 'y'; });
    ASSERT_EQ(headless_start({}), "");
    bios_read_key();
    EXPECT_EQ(calls, "prrx");
}

class TerminalKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        ASSERT_TRUE(pty.ok() && pty.attach("xterm-256color"));
        plat::runtime().mono = false;
        plat::keyboard_reset();
        plat::video_reset();
    }
    void TearDown() override { headless_hold_clock(false); }
    // Waits until what was typed can be read at the platform's end of the
    // terminal, and leaves it there: a look now would find it.  Between
    // reads the terminal is in line mode, where poll shows only whole lines.
    bool typed_bytes_arrived(std::chrono::milliseconds limit) const {
        const int fd = pty.terminal_fd();
        termios line_mode{};
        if (tcgetattr(fd, &line_mode) != 0) return false;
        termios key_mode = line_mode;
        key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        key_mode.c_cc[VMIN] = 1;
        key_mode.c_cc[VTIME] = 0;
        if (tcsetattr(fd, TCSANOW, &key_mode) != 0) return false;
        pollfd terminal{fd, POLLIN, 0};
        const bool arrived =
            poll(&terminal, 1, static_cast<int>(limit.count())) == 1 && (terminal.revents & POLLIN) != 0;
        tcsetattr(fd, TCSANOW, &line_mode);
        return arrived;
    }
    // Asks until the terminal has been looked at (at most every 10 ms).
    int ready_within(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (bios_key_ready()) return 1;
            std::this_thread::sleep_for(1ms);
        }
        return 0;
    }
    plat::TestPty pty;
};

TEST_F(TerminalKeyboard, PlainTerminalKeys) {
    EXPECT_EQ(ready_within(30ms), 0);
    pty.type("n\033[B");
    EXPECT_EQ(ready_within(500ms), 1);
    EXPECT_EQ(bios_read_key(), 0x316E);
    EXPECT_EQ(bios_read_key(), KEYWORD_DOWN);
}

// The clock held, a key typed just after a look waits in the terminal
// until 10 ms have passed, however slow the machine is.
TEST_F(TerminalKeyboard, LooksAtTheTerminalAtMostEveryTenMilliseconds) {
    const file_faults::Watchdog watchdog(10s, "the keyboard on the held clock");
    headless_hold_clock(true);
    EXPECT_EQ(bios_key_ready(), 0);  // looks now
    pty.type("z");
    ASSERT_TRUE(typed_bytes_arrived(5s));
    EXPECT_EQ(bios_key_ready(), 0) << "looked again at once";
    headless_advance_clock(9);
    EXPECT_EQ(bios_key_ready(), 0) << "looked again after 9 ms";
    headless_advance_clock(1);
    ASSERT_EQ(bios_key_ready(), 1) << "not looked at after 10 ms";
    EXPECT_EQ(bios_read_key(), 0x2C7A);
}

TEST_F(TerminalKeyboard, ScreenKeysAndTheScreenShownBeforeTheWait) {
    ASSERT_TRUE(plat::screen_start());
    pty.take_output();
    plat::active_screen()[0] = 'Q';
    pty.type("\033[6;5~ab");
    EXPECT_EQ(bios_read_key(), KEYWORD_CTRL_PGDN);
    EXPECT_NE(pty.take_output().find('Q'), std::string::npos) << "video memory shown before the wait";
    EXPECT_EQ(ready_within(500ms), 1);
    EXPECT_EQ(bios_read_key(), 0x1E61);
    EXPECT_EQ(bios_read_key(), 0x3062);
}

// A terminal that can no longer be read gives Esc from then on, and
// standard input is the NUL device, so that nothing waits for a person
// who is no longer there.
TEST_F(TerminalKeyboard, AClosedTerminalLeavesTheNulDevice) {
    uint16_t info = 0;
    ASSERT_EQ(dos_ioctl_device_info(0, &info), 0);
    EXPECT_EQ(info, DEVINFO_DEVICE | DEVINFO_CONSOLE_IN | DEVINFO_CONSOLE_OUT);
    pty.hang_up();
    EXPECT_EQ(bios_read_key(), KEYWORD_ESC);
    ASSERT_EQ(dos_ioctl_device_info(0, &info), 0);
    EXPECT_EQ(info, DEVINFO_DEVICE | DEVINFO_NUL);
    EXPECT_EQ(bios_read_key(), KEYWORD_ESC);
}

TEST_F(TerminalKeyboard, ScreenShownWhileBusy) {
    ASSERT_TRUE(plat::screen_start());
    pty.take_output();
    plat::active_screen()[2] = 'W';
    const auto end = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < end) bios_key_ready();  // a scan asks after every file
    EXPECT_NE(pty.take_output().find('W'), std::string::npos);
}

}  // namespace
