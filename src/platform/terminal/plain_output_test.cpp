// The plain terminal's output, as it reaches a pseudo-terminal.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/test_pty.h"

namespace {

// Returns the bytes one action sends to a fresh xterm pseudo-terminal, so no output of an earlier
// call gets mixed in. The locale is set before the attach. The checks are EXPECT because ASSERT
// cannot be used in a function that returns a value, and action is a plain function pointer, so
// the lambdas passed here must capture nothing.
std::string sent_for(const char* locale, void (*action)()) {
    EXPECT_NE(std::setlocale(LC_CTYPE, locale), nullptr);
    plat::TestPty pty;
    EXPECT_TRUE(pty.ok() && pty.attach("xterm"));
    action();
    return pty.take_output();
}

TEST(PlainOutput, CodePage437AsUtf8) {
    // The code sends the bare \n; the terminal's own output processing puts the \r before it.
    EXPECT_EQ(sent_for("C.UTF-8", [] { plat::tty_plain_write("\xC9\xCD\xBB Caf\x82\x01\n"); }), "╔═╗ Café☺\r\n");
}

TEST(PlainOutput, AsciiStandInsWithoutUtf8) {
    EXPECT_EQ(sent_for("C", [] { plat::tty_plain_write("\xC9\xCD\xBB Caf\x82\x18\n"); }), "+-+ Caf?^\r\n");
}

TEST(PlainOutput, MovesAndClears) {
    EXPECT_EQ(sent_for("C.UTF-8", [] { plat::tty_plain_move(5, 0); }), "\r\033[4C") << "same row, column 5";
    EXPECT_EQ(sent_for("C.UTF-8", [] { plat::tty_plain_move(1, 0); }), "\r");
    // The arguments are column, then row, both from 1; the sequence has the row first.
    EXPECT_EQ(sent_for("C.UTF-8", [] { plat::tty_plain_move(3, 2); }), "\033[2;3H");
    EXPECT_EQ(sent_for("C.UTF-8", [] { plat::tty_plain_clear(); }), "\033[H\033[2J");
}

TEST(PlainOutput, AttributesAsTheTerminalsColours) {
    const std::string sgr0 = "\033(B\033[m";
    struct Case {
        const char* term;
        bool mono;
        uint8_t attribute;
        std::string sent;
    };
    // 0x1E is foreground 14 on background 1. DOS and ANSI number the colours differently, so
    // yellow is sent as 3 and blue as 4: 33 with bold on 8 colours, 93 on more, and 44 behind. In
    // 0xC7 the top bit is blink, which leaves background 4, red, sent as 41.
    const Case cases[] = {
        {"xterm", false, 0x1E, sgr0 + "\033[33m\033[44m\033[1m"},  // 8 colours: bright as bold
        {"xterm-256color", false, 0x1E, sgr0 + "\033[93m\033[44m"},
        {"xterm-256color", false, 0xC7, sgr0 + "\033[37m\033[41m\033[5m"},
        {"xterm-256color", false, 0x07, sgr0},  // the terminal's own normal colours
        {"xterm-256color", true, 0x70, sgr0 + "\033[7m"},
        {"xterm-256color", true, 0x09, sgr0 + "\033[1m\033[4m"},
    };
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const Case& c : cases) {
        // The first two cases share 0x1E, so the second passes only if the attribute remembered
        // for the first terminal has been forgotten.
        plat::TestPty pty;
        ASSERT_TRUE(pty.ok() && pty.attach(c.term));
        plat::runtime().mono = c.mono;
        plat::tty_plain_attr(c.attribute);
        EXPECT_EQ(pty.take_output(), c.sent) << c.term << " attribute " << std::hex << int(c.attribute);
        plat::tty_plain_attr(c.attribute);
        EXPECT_EQ(pty.take_output(), "") << "the same attribute again sends nothing";
    }
    // The runtime outlives this test, and mono left on would take the colours from later output.
    plat::runtime().mono = false;
}

TEST(PlainOutput, BellIsSentInPlainModeOnly) {
    EXPECT_EQ(sent_for("C.UTF-8", [] { plat::terminal_bell(); }), "\a");
    EXPECT_EQ(sent_for("C.UTF-8",
                       [] {
                           plat::runtime().headless = true;
                           plat::terminal_bell();
                       }),
              "");
}

}  // namespace
