/*
 * Checks the upper-case mapping and the composing UTF-8 decoder, each with a table of inputs and
 * expected results. Both are called directly and need no set-up.
 */
#include "platform/charset/unicode.h"

#include <gtest/gtest.h>

namespace {

using plat::decode_composed;
using plat::kNotUtf8;
using plat::simple_upper;

// Characters that must come back unchanged stand beside the letters: capitals, a digit, the
// division sign, the sharp s and an ideograph. Several small forms may share one capital, as σ and
// ς both give Σ, so the mapping cannot be reversed.
TEST(SimpleUpper, GivesTheCapitalOfLatinGreekAndCyrillicLetters) {
    const struct {
        char32_t small, capital;
        // clang-format off
    } cases[] = {
        {U'a', U'A'},      {U'z', U'Z'},      {U'Z', U'Z'},      {U'1', U'1'},      {U'é', U'É'},
        {U'ü', U'Ü'},      {U'ñ', U'Ñ'},      {U'ÿ', U'Ÿ'},      {U'÷', U'÷'},      {U'ß', U'ß'},
        {U'µ', U'Μ'},      {U'ā', U'Ā'},      {U'Ā', U'Ā'},      {U'ĺ', U'Ĺ'},      {U'ž', U'Ž'},
        {U'ı', U'I'},      {U'ſ', U'S'},      {U'ƒ', U'Ƒ'},      {U'α', U'Α'},      {U'σ', U'Σ'},
        {U'ς', U'Σ'},      {U'ά', U'Ά'},      {U'ώ', U'Ώ'},      {U'я', U'Я'},      {U'ё', U'Ё'},
        {U'ϑ', U'Θ'},      {U'ϕ', U'Φ'},      {U'ǆ', U'Ǆ'},      {U'ǅ', U'Ǆ'},
        {U'日', U'日'},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(simple_upper(c.small), c.capital) << static_cast<uint32_t>(c.small);
}

// In the case with two marks, a and U+0323 first become ạ, which then takes U+0302 to give ậ. A
// mark with nothing to join, whether it comes first, follows q or follows an invalid byte, must
// stay a character of its own.
TEST(DecodeComposed, ComposesMarksAndMarksBytesThatAreNoUtf8) {
    const struct {
        const char* what;
        std::string bytes;
        std::u32string characters;
        // clang-format off
    } cases[] = {
        {"ASCII", "abc", U"abc"},
        {"composed already", "\xC3\xA9t\xC3\xA9", U"été"},
        {"a letter and its mark", "e\xCC\x81t", U"ét"},
        {"two marks in canonical order", "a\xCC\xA3\xCC\x82", U"ậ"},
        {"a mark without a composition stays", "q\xCC\x81", U"q\u0301"},
        {"a mark first stays", "\xCC\x81" "a", U"\u0301a"},
        {"bytes that are no UTF-8, one each", "a\xE9\xFF", std::u32string{U'a', kNotUtf8, kNotUtf8}},
        {"a character cut off at the end", "a\xE6\x97", std::u32string{U'a', kNotUtf8, kNotUtf8}},
        {"a mark after a byte that is no UTF-8", "\xE9\xCC\x81", std::u32string{kNotUtf8, U'\u0301'}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(decode_composed(c.bytes), c.characters) << c.what;
}

}  // namespace
