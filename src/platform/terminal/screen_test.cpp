// The kit's screen on a pseudo-terminal: what reaches the terminal, the keys
// that come back, the size notice.
#include <termios.h>
#include <chrono>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/test_pty.h"
#include "platform/video.h"
#include "platform/video/video_state.h"
#include "support/file_faults.h"

namespace {

// Cells change in memory only: video_memory_written is not called, so nothing is sent until a
// flush. Row 5, column 0 starts at byte 5 * 160 = 800. Nothing is clipped, so text past column 79
// runs on into the next row.
void put_text(int row, int col, const char* text, uint8_t attribute) {
    uint8_t* cells = plat::active_screen() + row * SCREEN_ROW_BYTES + col * 2;
    for (; *text != '\0'; ++text, cells += 2) {
        cells[0] = static_cast<uint8_t>(*text);
        cells[1] = attribute;
    }
}

// Each test gets its own pseudo-terminal with the screen already running. No TearDown is needed:
// the destructor of pty stops a screen that is still active.
class ScreenOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before attach, which records whether the locale is UTF-8; the box characters
        // are expected as UTF-8.
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(pty.attach("xterm-256color"));
        // Set before video_reset and put_text, because both the cursor shape and the active screen
        // depend on it.
        plat::runtime().mono = false;
        plat::video_reset();
        // The last three bytes are ╔═╗ in code page 437. Attribute 0x1E is foreground 14 (yellow)
        // on background 1 (blue).
        put_text(0, 0, "Duplicates\xC9\xCD\xBB", 0x1E);
        ASSERT_TRUE(plat::screen_start());
    }

    // Returns 0 for no key, so a test can compare one value; -1 waits without a time limit.
    uint16_t read_key(int timeout_ms = 500) {
        uint16_t word = 0;
        return plat::screen_read_key(timeout_ms, &word) ? word : 0;
    }

    plat::TestPty pty;
};

TEST_F(ScreenOnPty, ShowsVideoMemoryThenOnlyWhatChanged) {
    const std::string first = pty.take_output();
    EXPECT_NE(first.find("Duplicates"), std::string::npos);
    EXPECT_NE(first.find("╔═╗"), std::string::npos);
    // The PC and ANSI palettes swap the red and blue bits: 14 is bright 6, which becomes bright 3,
    // that is 8 + 3 = 11, sent as 90 + 3.
    EXPECT_NE(first.find("\033[93m"), std::string::npos) << "bright yellow sent as colour 11";

    // Turns the "l" of "Duplicates" into "L", so exactly one cell differs from what was sent.
    put_text(0, 3, "L", 0x1E);
    plat::screen_flush();
    const std::string second = pty.take_output();
    EXPECT_NE(second.find('L'), std::string::npos);
    EXPECT_EQ(second.find("Dup"), std::string::npos) << "unchanged cells were sent again";

    plat::screen_flush();
    EXPECT_EQ(pty.take_output().find('L'), std::string::npos);
}

// A busy program that reads no key is seen: what it writes reaches the
// terminal from its own writes, never from another thread.
TEST_F(ScreenOnPty, WritesWhileBusyAreShownFromTheMainThreadOnly) {
    pty.take_output();
    // 200 ms spans several of the roughly 50 ms flush intervals, so a flush falls due during the
    // loop.
    const auto busy_for = [](const std::function<void()>& write) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < end) write();
    };
    put_text(5, 0, "Elsewhere", 0x1E);
    // Only the notification comes from the other thread; the cells were written here. Joining
    // first means none of its calls can still be running when the output is checked.
    std::thread other([&] { busy_for(video_memory_written); });
    other.join();
    EXPECT_EQ(pty.take_output().find("Elsewhere"), std::string::npos) << "sent from another thread";

    put_text(6, 0, "Straight", 0x1E);
    busy_for(video_memory_written);
    EXPECT_NE(pty.take_output().find("Straight"), std::string::npos) << "a program's own cells";
}

TEST_F(ScreenOnPty, KeysComeBackAsKeyWords) {
    // Ctrl+Left in xterm's encoding. The high byte of a key word is the scan code and the low byte
    // the character, 0 for a key without one.
    pty.type("\033[1;5D");
    EXPECT_EQ(read_key(), 0x7300);
    // A lone ESC byte also begins longer sequences, so it must still come back as the Esc key when
    // nothing follows.
    pty.type("\033");
    EXPECT_EQ(read_key(), 0x011B);
    pty.type("x");
    EXPECT_EQ(read_key(), 0x2D78);
    EXPECT_EQ(read_key(30), 0) << "no key typed";
}

// One column or one row short is too small.
TEST_F(ScreenOnPty, TooSmallTerminalShowsNoticeAndDropsKeys) {
    // Pairs are rows then columns, while the notice names columns first: {25, 79} reads "79 x 25".
    const std::pair<int, int> too_small[] = {{25, 79}, {24, 80}};
    for (const auto& [rows, cols] : too_small) {
        pty.take_output();
        pty.resize(rows, cols);
        plat::screen_flush();
        const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
        EXPECT_NE(pty.take_output().find("this one is " + size + "."), std::string::npos) << size;

        pty.type("a");
        EXPECT_EQ(read_key(100), 0) << "a key typed while the screen is unreadable, " << size;

        pty.resize(25, 80);
        plat::screen_flush();
        // These cells have not changed since the notice, so finding them shows a full redraw
        // rather than a send of differences.
        EXPECT_NE(pty.take_output().find("Duplicates"), std::string::npos) << "everything drawn again";
        pty.type("b");
        // Getting "b" (scan code 0x30, character 0x62) also shows that the earlier "a" was
        // dropped, not queued.
        EXPECT_EQ(read_key(), 0x3062);
    }
}

// A terminal that is not the controlling one (su user -c koz; this one is
// not the test's) sends no SIGWINCH: its size is looked at while a key is
// awaited, and before a key is dropped as unseen.
TEST_F(ScreenOnPty, SizeIsPolledWhereNoSignalTellsOfAChange) {
    pty.take_output();
    pty.resize(24, 80);
    // No flush is called after the resize, so the wait itself has to notice the new size.
    EXPECT_EQ(read_key(700), 0) << "no key typed";
    EXPECT_NE(pty.take_output().find("this one is 80 x 24."), std::string::npos) << "the smaller size noticed";

    pty.resize(25, 80);
    // Typed before the platform has seen the larger size; the key survives only if the size is
    // checked again before dropping it.
    pty.type("b");
    EXPECT_EQ(read_key(), 0x3062) << "a key typed once the terminal is large again";
    EXPECT_NE(pty.take_output().find("Duplicates"), std::string::npos) << "everything drawn again";
}

// A wait without end on such a terminal still ends when the terminal does.
TEST_F(ScreenOnPty, AWaitOnAHungUpTerminalEnds) {
    // The wait below has no timeout of its own, so a failure would hang instead of failing an
    // expectation.
    const file_faults::Watchdog watchdog(std::chrono::seconds(10), "a key read from a hung-up terminal");
    // Do not call take_output after this: its marker can no longer come back, and it would wait
    // its full 10 seconds.
    pty.hang_up();
    EXPECT_EQ(read_key(-1), 0);
}

TEST_F(ScreenOnPty, CursorFollowsTheBiosCursor) {
    pty.take_output();
    // Bit 5 of the start line hides a BIOS cursor.
    plat::cursor().start_line = 0x20;
    plat::screen_flush();
    EXPECT_NE(pty.take_output().find("\033[?25l"), std::string::npos) << "hidden";

    // BIOS positions count from 0 and the terminal's from 1, so row 4, column 9 becomes 5;10.
    plat::cursor() = {.row = 4, .col = 9, .start_line = 6, .end_line = 7};
    plat::screen_flush();
    const std::string shown = pty.take_output();
    EXPECT_NE(shown.find("\033[5;10H"), std::string::npos) << "moved to row 4, column 9";
    EXPECT_NE(shown.find("\033[?25h"), std::string::npos) << "shown again";
}

TEST_F(ScreenOnPty, StopGivesTheTerminalBack) {
    plat::screen_stop();
    EXPECT_FALSE(plat::runtime().screen_active);
    EXPECT_NE(pty.take_output().find("\033[?1049l"), std::string::npos) << "left the alternate screen";
    termios now{};
    ASSERT_EQ(tcgetattr(pty.terminal_fd(), &now), 0);
    EXPECT_NE(now.c_lflag & ICANON, 0u);
    EXPECT_NE(now.c_lflag & ECHO, 0u);
}

TEST_F(ScreenOnPty, EmergencyRestoreLeavesTheScreenAndRestoresSettings) {
    pty.take_output();
    // Leaves runtime().screen_active set, so the destructor of pty still goes through screen_stop
    // afterwards.
    plat::terminal_restore_emergency();
    const std::string reset = pty.take_output();
    EXPECT_NE(reset.find("\033[?1049l"), std::string::npos);
    EXPECT_NE(reset.find("\033[?25h"), std::string::npos);
    termios now{};
    ASSERT_EQ(tcgetattr(pty.terminal_fd(), &now), 0);
    EXPECT_NE(now.c_lflag & ICANON, 0u);
}

TEST_F(ScreenOnPty, BellBeepsThroughCurses) {
    pty.take_output();
    plat::terminal_bell();
    EXPECT_NE(pty.take_output().find('\a'), std::string::npos);
}

}  // namespace
