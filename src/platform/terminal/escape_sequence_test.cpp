#include "platform/terminal/escape_sequence.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/terminal/key_map.h"

namespace {

constexpr uint16_t OTHER = plat::KEYWORD_OTHER_EXTENDED;

struct Complete {
    std::string bytes;
    size_t length;
    uint16_t word;
};

TEST(EscapeSequence, CompleteKeys) {
    // clang-format off
    const Complete cases[] = {
        {"\033[A", 3, 0x4800},        {"\033[D", 3, 0x4B00},       {"\033OB", 3, 0x5000},
        {"\033[H", 3, 0x4700},        {"\033OF", 3, 0x4F00},       {"\033[1~", 4, 0x4700},
        {"\033[4~", 4, 0x4F00},       {"\033[5~", 4, 0x4900},      {"\033[6~", 4, 0x5100},
        {"\033[2~", 4, 0x5200},       {"\033[3~", 4, 0x5300},      {"\033OP", 3, 0x3B00},
        {"\033[15~", 5, 0x3F00},      {"\033[21~", 5, 0x4400},     {"\033[24~", 5, 0x8600},
        {"\033[[A", 4, 0x3B00},       {"\033[[E", 4, 0x3F00},      // the Linux console's F1, F5
        {"\033[5;5~", 6, 0x8400},     {"\033[6;5~", 6, 0x7600},    {"\033[1;5D", 6, 0x7300},
        {"\033[1;5C", 6, 0x7400},     {"\033[1;5H", 6, 0x7700},    {"\033[1;5F", 6, 0x7500},
        {"\033[1;2P", 6, 0x5400},     {"\033[1;3A", 6, 0x9800},    {"\033O5D", 4, 0x7300},
        {"\033[5^", 4, 0x8400},       {"\033[Z", 3, 0x0F00},       {"\033OM", 3, 0x1C0D},
        {"\033Oq", 3, 0x0231},        // keypad 1 in application mode
        {"\033x", 2, 0x2D00},         {"\0331", 2, 0x7800},        // Alt
        {"\033\033[A", 1, 0x011B},    // Esc, then a key of its own
        {"\033[99~", 5, OTHER},       {"\033[<0;1;2M", 9, OTHER}, // mouse report
        {"\033[I", 3, OTHER},         // focus report
        {"\033[A\033[B", 3, 0x4800},  // one key at a time
        {"\033[1\x01", 3, OTHER},     // broken: the control byte is the next key
    };
    // clang-format on
    for (const Complete& c : cases) {
        for (bool more_may_come : {true, false}) {
            const plat::EscapeParse parse = plat::parse_escape_sequence(c.bytes, more_may_come);
            EXPECT_TRUE(parse.complete) << c.bytes.substr(1);
            EXPECT_EQ(parse.length, c.length) << c.bytes.substr(1);
            EXPECT_EQ(parse.word, c.word) << c.bytes.substr(1);
        }
    }
}

// Cut short while more may come: wait.  When nothing more comes: take it
// as it is.
TEST(EscapeSequence, CutShort) {
    // clang-format off
    const Complete cases[] = {
        {"\033", 1, 0x011B},       // a lone Esc
        {"\033[", 2, 0x1A00},      // Alt-[
        {"\033O", 2, 0x1800},      // Alt-O
        {"\033[1;5", 5, OTHER},
        {"\033[[", 3, OTHER},
    };
    // clang-format on
    for (const Complete& c : cases) {
        EXPECT_FALSE(plat::parse_escape_sequence(c.bytes, true).complete) << c.bytes.substr(1);
        const plat::EscapeParse parse = plat::parse_escape_sequence(c.bytes, false);
        EXPECT_TRUE(parse.complete) << c.bytes.substr(1);
        EXPECT_EQ(parse.length, c.length) << c.bytes.substr(1);
        EXPECT_EQ(parse.word, c.word) << c.bytes.substr(1);
    }
}

}  // namespace
