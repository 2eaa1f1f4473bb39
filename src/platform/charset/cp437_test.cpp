/*
 * Checks the code page 437 conversions and the UTF-8 encoder and decoder against tables of
 * expected values. The glyph table drives both the Unicode and the ASCII lookups, and a round trip
 * over the upper half covers the reverse search. The UTF-8 tests use characters of one to four
 * bytes, and the decoder also gets input that is cut short or invalid.
 */
#include "platform/charset/cp437.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// One byte with the results expected of cp437_to_unicode and ascii_fallback.
struct Glyph {
    uint8_t byte;
    char32_t unicode;
    char ascii;
};

// A few characters of each kind the screen shows.
// clang-format off
const Glyph glyphs[] = {
    {0x00, U' ', ' '},    {0xFF, U' ', ' '},                        // blanks
    {'A', U'A', 'A'},     {'~', U'~', '~'},                         // ASCII
    {0x01, U'☺', '?'},    {0x07, U'•', '?'},    {0x7F, U'⌂', '?'},  // control-code pictures
    {0x18, U'↑', '^'},    {0x19, U'↓', 'v'},    {0x1A, U'→', '>'},  {0x1B, U'←', '<'},
    {0x1E, U'▲', '^'},    {0x1F, U'▼', 'v'},    {0x10, U'►', '>'},  {0x11, U'◄', '<'},
    {0xC4, U'─', '-'},    {0xCD, U'═', '-'},    {0xB3, U'│', '|'},  {0xBA, U'║', '|'},
    {0xC9, U'╔', '+'},    {0xBC, U'╝', '+'},    {0xC5, U'┼', '+'},  {0xB5, U'╡', '+'},
    {0xB0, U'░', '#'},    {0xB2, U'▓', '#'},    {0xDB, U'█', '#'},  {0xDF, U'▀', '#'},
    {0xFE, U'■', '#'},
    {0x82, U'é', '?'},    {0x9E, U'₧', '?'},    {0xE1, U'ß', '?'},  {0xF8, U'°', '?'},
};
// clang-format on

TEST(Cp437, GlyphsAndTheirAsciiStandIns) {
    for (const Glyph& g : glyphs) {
        // The cast to int makes a failure print the byte as a number, not as a character.
        EXPECT_EQ(plat::cp437_to_unicode(g.byte), g.unicode) << "byte " << int(g.byte);
        EXPECT_EQ(plat::ascii_fallback(g.byte), g.ascii) << "byte " << int(g.byte);
    }
}

TEST(Cp437, TypedCharactersFindTheirByteOnlyInTheUpperHalf) {
    // Stops at 0xFE because 0xFF shows as a plain space, which as ASCII has no byte to return. The
    // reverse search takes the first match, so a glyph repeated in this half would fail here.
    for (int byte = 0x80; byte <= 0xFE; ++byte) {
        EXPECT_EQ(plat::unicode_to_cp437(plat::cp437_to_unicode(static_cast<uint8_t>(byte))), byte);
    }
    EXPECT_EQ(plat::unicode_to_cp437(U'é'), 0x82);
    EXPECT_EQ(plat::unicode_to_cp437(U'\u00A0'), 0xFF);
    EXPECT_EQ(plat::unicode_to_cp437(U'☺'), std::nullopt) << "a smiley must not type Ctrl-A";
    EXPECT_EQ(plat::unicode_to_cp437(U'€'), std::nullopt);
    EXPECT_EQ(plat::unicode_to_cp437(U'a'), std::nullopt);
}

TEST(Utf8, EncodesEveryLength) {
    std::string out;
    // One character for each encoded length, ten bytes in all.
    for (char32_t c : {U'a', U'é', U'╔', U'\U0001F600'}) plat::append_utf8(out, c);
    EXPECT_EQ(out, "a\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80");
}

TEST(Utf8, DecodesCompleteCutShortAndInvalid) {
    // A length of 0 asks for more bytes, while -1 tells the caller to skip one; the z after é
    // shows that following text is not counted.
    struct Case {
        std::string bytes;
        int length;
        char32_t character;
    };
    // clang-format off
    const Case cases[] = {
        {"a", 1, U'a'},
        {"\xC3\xA9z", 2, U'é'},
        {"\xE2\x95\x94", 3, U'╔'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xE2\x95", 0, 0},      // the rest has not come yet
        {"\x95", -1, 0},         // a continuation byte first
        {"\xC3z", -1, 0},        // no continuation
        {"\xC0\x80", -1, 0},     // overlong NUL
        {"\xED\xA0\x80", -1, 0}, // a UTF-16 surrogate
    };
    // clang-format on
    for (const Case& c : cases) {
        char32_t decoded = 0;
        EXPECT_EQ(plat::decode_utf8(c.bytes, &decoded), c.length) << c.bytes;
        // On 0 or -1 the decoder leaves its output alone, so there is no character to compare.
        if (c.length > 0) {
            EXPECT_EQ(decoded, c.character) << c.bytes;
        }
    }
}

}  // namespace
