// Keys of the plain terminal, typed into a pseudo-terminal while the
// platform waits for them (the terminal is raw for the wait only).
#include <termios.h>
#include <chrono>
#include <clocale>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/terminal/terminal.h"
#include "platform/terminal/test_pty.h"

namespace {

using namespace std::chrono_literals;

class PlainKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        ASSERT_TRUE(pty.ok() && pty.attach("xterm"));
    }
    uint16_t read_key(int timeout_ms = 1000) {
        uint16_t word = 0;
        return plat::tty_read_key_raw(timeout_ms, &word) ? word : 0;
    }
    // The user types while the read waits.
    uint16_t type_while_reading(const std::string& bytes) {
        std::thread typist([this, bytes] {
            std::this_thread::sleep_for(40ms);
            pty.type(bytes);
        });
        const uint16_t word = read_key();
        typist.join();
        return word;
    }
    plat::TestPty pty;
};

// Keys the line discipline would hold back or change if the terminal were
// not raw: a letter without Enter, CR, Ctrl-C, DEL.
TEST_F(PlainKeys, RawForTheWaitOnly) {
    EXPECT_EQ(type_while_reading("y"), 0x1579);
    EXPECT_EQ(type_while_reading("\r"), 0x1C0D);
    EXPECT_EQ(type_while_reading("\x03"), 0x2E03);
    EXPECT_EQ(type_while_reading("\x7f"), 0x0E08);
    termios after{};
    ASSERT_EQ(tcgetattr(pty.terminal_fd(), &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u) << "settings restored after the read";
    EXPECT_NE(after.c_lflag & ECHO, 0u);
}

TEST_F(PlainKeys, SequencesAndCharacters) {
    // clang-format off
    const std::pair<std::string, uint16_t> cases[] = {
        {"\033[B", 0x5000}, {"\033OP", 0x3B00}, {"\033[5;5~", 0x8400}, {"\033x", 0x2D00},
        {"\xc3\xa9", 0x0082}, {"\x08", 0x0E08}, {"n", 0x316E},
    };
    // clang-format on
    for (const auto& [bytes, word] : cases) EXPECT_EQ(type_while_reading(bytes), word) << bytes.substr(1);
}

TEST_F(PlainKeys, KeysTypedTogetherComeOneAtATime) {
    EXPECT_EQ(type_while_reading("a\033[Ab"), 0x1E61);
    EXPECT_EQ(read_key(), 0x4800);
    EXPECT_EQ(read_key(), 0x3062);
}

TEST_F(PlainKeys, LoneEscAndTimeout) {
    EXPECT_EQ(type_while_reading("\033"), 0x011B);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read_key(60), 0) << "nothing typed";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

}  // namespace
