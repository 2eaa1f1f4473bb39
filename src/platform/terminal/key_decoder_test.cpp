/*
 * Sends byte strings through decode_terminal_bytes for several terminal types and compares the key
 * words with tables. The parameterized suite runs a common table on its types and then a second
 * one chosen by the type's name; two tests outside it cover the control letters and an unknown
 * type. Decoding depends on the process locale, so LC_CTYPE is set to UTF-8 before known types are
 * decoded, and types without a terminfo entry are passed over.
 */
#include "platform/terminal/key_decoder.h"

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Words = std::vector<uint16_t>;

// words is the complete result, so a key too many fails as well as one missing. In bytes, a hex
// escape swallows the hex digits after it, which is why a literal followed by such a letter is
// split in two.
struct Typed {
    const char* what;
    std::string bytes;
    Words words;
};

// What every terminal type below must decode alike: its own keys (from
// terminfo) and xterm's modified keys, which terminal emulators send
// whatever TERM claims.
// clang-format off
const std::vector<Typed> common_keys = {
    {"letters with their scan codes", "aA1 ", {0x1E61, 0x1E41, 0x0231, 0x3920}},
    {"Enter, Ctrl-J, Tab", "\r\n\t", {0x1C0D, 0x240A, 0x0F09}},
    {"Backspace as DEL and as BS", "\x7f\x08", {0x0E08, 0x0E08}},
    {"Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z, Ctrl-backslash", "\x03\x13\x11\x1a\x1c",
     {0x2E03, 0x1F13, 0x1011, 0x2C1A, 0x2B1C}},
    {"Ctrl-PgUp and Ctrl-PgDn", "\033[5;5~\033[6;5~", {0x8400, 0x7600}},
    {"Ctrl-Left, Ctrl-Right", "\033[1;5D\033[1;5C", {0x7300, 0x7400}},
    {"Ctrl-Home, Ctrl-End", "\033[1;5H\033[1;5F", {0x7700, 0x7500}},
    {"Ctrl-Up, Ctrl-Down", "\033[1;5A\033[1;5B", {0x8D00, 0x9100}},
    {"Alt-x is no Esc", "\033x", {0x2D00}},
    {"Alt-X and Alt-1", "\033X\0331", {0x2D00, 0x7800}},
    {"Alt-T and Alt-U, as tmux sends M-t and M-u", "\033t\033U", {0x1400, 0x1600}},
    {"a lone Esc at the end", "q\033", {0x1071, 0x011B}},
    {"UTF-8 e-acute is code page 437's 0x82", "\xc3\xa9", {0x0082}},
    {"a character outside code page 437 is dropped", "\xe2\x82\xac" "b", {0x3062}},
    {"PgUp, PgDn, Insert, Delete", "\033[5~\033[6~\033[2~\033[3~", {0x4900, 0x5100, 0x5200, 0x5300}},
    {"F5 to F10", "\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~",
     {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"a sequence nobody knows is one extended key, not Esc", "\033[99;9~z", {0xFF00, 0x2C7A}},
};
// clang-format on

// Keys whose sequences differ between terminal types.
const std::vector<Typed> xterm_keys = {
    {"arrows, CSI form", "\033[A\033[B\033[D\033[C", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"arrows, SS3 form", "\033OA\033OB\033OD\033OC", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"Home and End, CSI form", "\033[H\033[F", {0x4700, 0x4F00}},
    {"Home and End, SS3 form", "\033OH\033OF", {0x4700, 0x4F00}},
    {"F1 to F4", "\033OP\033OQ\033OR\033OS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"F11, F12, Shift-F1, Shift-F10", "\033[23~\033[24~\033[1;2P\033[21;2~", {0x8500, 0x8600, 0x5400, 0x5D00}},
    {"Back-Tab", "\033[Z", {0x0F00}},
};

// For types whose name starts with "screen". Home and End are expected here as numbers 1 and 4
// with '~', not as the letters H and F.
const std::vector<Typed> screen_keys = {
    {"arrows, SS3 form", "\033OA\033OB\033OD\033OC", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"arrows, CSI form", "\033[A\033[B\033[D\033[C", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"Home and End, vt220 form", "\033[1~\033[4~", {0x4700, 0x4F00}},
    {"F1 to F4", "\033OP\033OQ\033OR\033OS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
};

// Entries are filed under the first letter of their name: "xterm" is looked for as x/xterm in each
// directory. An entry kept elsewhere does not count, and its tests are then skipped.
bool terminfo_has(const std::string& term) {
    for (const char* dir : {"/lib/terminfo/", "/usr/share/terminfo/", "/etc/terminfo/"}) {
        if (std::filesystem::exists(std::string(dir) + term[0] + "/" + term)) return true;
    }
    return false;
}

void expect_decoded(const char* term, const std::vector<Typed>& cases) {
    for (const Typed& typed : cases) {
        EXPECT_EQ(plat::decode_terminal_bytes(typed.bytes, term), typed.words) << term << ": " << typed.what;
    }
}

class KeyDecoding : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Without a UTF-8 locale the two bytes 0xC3 0xA9 would not be read as one character, and
        // the e-acute case could not give 0x0082.
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        // A skip in SetUp keeps the test body from running; the decoder returns an empty list for
        // unknown types, so the comparisons would fail.
        if (!terminfo_has(GetParam())) GTEST_SKIP() << "no terminfo entry for " << GetParam();
    }
};

TEST_P(KeyDecoding, KeysEveryTerminalSendsAlike) { expect_decoded(GetParam(), common_keys); }

TEST_P(KeyDecoding, KeysOfTheTerminalsOwnDescription) {
    const std::string term = GetParam();
    // tmux-256color goes to the xterm table, although it is not named after xterm.
    expect_decoded(GetParam(), term.starts_with("screen") ? screen_keys : xterm_keys);
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoding,
                         ::testing::Values("xterm", "xterm-256color", "tmux-256color", "screen"), [](const auto& info) {
                             std::string name = info.param;
                             // Test names may hold letters, digits and underscores, so
                             // "xterm-256color" becomes "xterm_256color".
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

// Ctrl-A to Ctrl-Z are keys of their own whatever the terminal's
// description binds to one control byte (the Linux console's Suspend key
// is Ctrl-Z, vt100's Backspace is Ctrl-H).
TEST(KeyDecodingEdges, EveryCtrlLetterIsItselfOnEveryTerminal) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const char* term : {"xterm", "screen", "tmux-256color", "linux", "vt100", "rxvt-unicode"}) {
        if (!terminfo_has(term)) continue;
        for (char letter = 1; letter <= 26; ++letter) {
            const Words words = plat::decode_terminal_bytes(std::string(1, letter), term);
            // An assertion, not an expectation: words[0] below needs an element. In the message,
            // letter 1 prints as 'A', since '@' + 1 is 'A'.
            ASSERT_EQ(words.size(), 1u) << term << ": Ctrl-" << static_cast<char>('@' + letter);
            // The low byte alone is compared, as the scan code differs from letter to letter:
            // Ctrl-C is 0x2E03, and its low byte is 3.
            EXPECT_EQ(words[0] & 0xFF, letter) << term << ": Ctrl-" << static_cast<char>('@' + letter);
        }
    }
}

// The bytes are plain letters that a known type would decode, so the empty result comes from the
// type alone.
TEST(KeyDecodingEdges, UnknownTerminalTypeDecodesNothing) {
    EXPECT_TRUE(plat::decode_terminal_bytes("abc", "no-such-terminal-type").empty());
}

}  // namespace
