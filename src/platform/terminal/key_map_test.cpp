/*
 * Checks the key tables against literal key words, without a terminal or a curses screen.
 * Characters, Alt keys, xterm modifiers and named keys are tested each on their own, and the
 * curses codes then go through the whole path from code to named key to word. The expected values
 * are written out rather than calculated, so a shifted table row or a changed priority shows up as
 * a wrong word.
 */
#include "platform/terminal/key_map.h"

#include <gtest/gtest.h>

#include "platform/terminal/curses_api.h"

namespace {

using plat::Modifier;
using plat::NamedKey;

// The pairs on one key, such as '1' and '!', share the scan code 0x02 and differ in the low byte.
// The last row has characters outside ASCII, with scan code 0 and the code page 437 byte.
TEST(CharKeyWord, TypedCharactersWithUsScanCodes) {
    // clang-format off
    const std::pair<char32_t, uint16_t> cases[] = {
        {'a', 0x1E61},  {'A', 0x1E41},  {'z', 0x2C7A},  {'q', 0x1071},  {'m', 0x326D},
        {'1', 0x0231},  {'!', 0x0221},  {'0', 0x0B30},  {')', 0x0B29},  {' ', 0x3920},
        {'-', 0x0C2D},  {'_', 0x0C5F},  {'=', 0x0D3D},  {'/', 0x352F},  {'?', 0x353F},
        {'\\', 0x2B5C}, {'|', 0x2B7C},  {'`', 0x2960},  {'~', 0x297E},  {'"', 0x2822},
        {';', 0x273B},  {'[', 0x1A5B},  {'}', 0x1B7D},  {',', 0x332C},  {'>', 0x343E},
        {13, 0x1C0D},   {10, 0x240A},   {27, 0x011B},   {127, 0x0E08},  {8, 0x0E08},
        {9, 0x0F09},    {1, 0x1E01},    {3, 0x2E03},    {17, 0x1011},   {19, 0x1F13},
        {26, 0x2C1A},   {28, 0x2B1C},   {0, 0x0300},
        {U'é', 0x0082}, {U'Ç', 0x0080}, {U'ñ', 0x00A4}, {U'£', 0x009C},
    };
    // clang-format on
    for (const auto& [character, word] : cases) {
        // The cast prints the code point as a number; C++20 has no stream output for char32_t on a
        // narrow stream.
        EXPECT_EQ(plat::char_key_word(character), word) << "U+" << std::hex << unsigned(character);
    }
}

// The euro sign and the emoji are not in code page 437. The smiley and the arrow are there as
// glyphs, but at 0x01 and 0x1A, where a key word's low byte would mean a control character.
TEST(CharKeyWord, CharactersThePcCannotTypeAreDropped) {
    for (char32_t character : {U'€', U'☺', U'→', U'\U0001F600'}) {
        EXPECT_EQ(plat::char_key_word(character), std::nullopt) << "U+" << std::hex << unsigned(character);
    }
}

TEST(CharKeyWord, NoAsciiKeyIsTheCtrlBreakWord) {
    for (char32_t character = 0; character < 128; ++character) {
        const auto word = plat::char_key_word(character);
        // The value is dereferenced below, so a missing word has to end the test here.
        ASSERT_TRUE(word.has_value()) << unsigned(character);
        EXPECT_NE(*word, 0x0000) << unsigned(character);
        // The low byte is the character itself, apart from 127, which shares Backspace's word with
        // 8. For character 0 the low byte is 0 too, and the scan code in 0x0300 keeps the word
        // from being 0x0000.
        EXPECT_EQ(*word & 0xFF, character == 127 ? 8u : unsigned(character)) << unsigned(character);
    }
}

// Both cases of a letter give one word, since Alt words carry no character. '!' has none although
// it sits on the key of '1': the lookup goes by character, not by key.
TEST(AltKeyWord, LettersDigitsAndSigns) {
    // clang-format off
    const std::pair<char32_t, std::optional<uint16_t>> cases[] = {
        {'x', 0x2D00}, {'X', 0x2D00}, {'a', 0x1E00}, {'1', 0x7800}, {'9', 0x8000}, {'0', 0x8100},
        {'-', 0x8200}, {'=', 0x8300}, {'[', 0x1A00}, {'/', 0x3500},
        {'!', std::nullopt}, {' ', std::nullopt}, {U'é', std::nullopt},
    };
    // clang-format on
    for (const auto& [character, word] : cases) EXPECT_EQ(plat::alt_key_word(character), word) << char(character);
}

// 4 stands for bits 3, Alt and Shift, and gives Alt; 8 stands for 7, the three together, and gives
// Ctrl. 9 is the Meta bit alone, while 0 and 99 are out of range.
TEST(XtermModifier, BitsOfTheParameterLessOne) {
    // clang-format off
    const std::pair<int, Modifier> cases[] = {
        {1, Modifier::none}, {2, Modifier::shift}, {3, Modifier::alt}, {4, Modifier::alt},
        {5, Modifier::ctrl}, {6, Modifier::ctrl},  {7, Modifier::ctrl}, {8, Modifier::ctrl},
        {9, Modifier::none}, {0, Modifier::none},  {99, Modifier::none},
    };
    // clang-format on
    for (const auto& [parameter, modifier] : cases) EXPECT_EQ(plat::xterm_modifier(parameter), modifier) << parameter;
}

// The scan codes do not run on evenly: f10 is 0x44 but f11 is 0x85, so both sides of that gap are
// tested. Keypad 5 with Alt is the pair whose table entry is 0.
TEST(NamedKeyWord, ThePcsWordsForEachModifier) {
    struct Case {
        NamedKey key;
        Modifier modifier;
        uint16_t word;
    };
    // clang-format off
    const Case cases[] = {
        {NamedKey::f1, Modifier::none, 0x3B00},   {NamedKey::f10, Modifier::none, 0x4400},
        {NamedKey::f11, Modifier::none, 0x8500},  {NamedKey::f12, Modifier::none, 0x8600},
        {NamedKey::f1, Modifier::shift, 0x5400},  {NamedKey::f10, Modifier::shift, 0x5D00},
        {NamedKey::f1, Modifier::ctrl, 0x5E00},   {NamedKey::f1, Modifier::alt, 0x6800},
        {NamedKey::home, Modifier::none, 0x4700}, {NamedKey::up, Modifier::none, 0x4800},
        {NamedKey::pgup, Modifier::none, 0x4900}, {NamedKey::left, Modifier::none, 0x4B00},
        {NamedKey::right, Modifier::none, 0x4D00}, {NamedKey::end, Modifier::none, 0x4F00},
        {NamedKey::down, Modifier::none, 0x5000}, {NamedKey::pgdn, Modifier::none, 0x5100},
        {NamedKey::insert, Modifier::none, 0x5200}, {NamedKey::del, Modifier::none, 0x5300},
        {NamedKey::left, Modifier::shift, 0x4B00},  // Shift does not change the grey keys
        {NamedKey::left, Modifier::ctrl, 0x7300}, {NamedKey::right, Modifier::ctrl, 0x7400},
        {NamedKey::end, Modifier::ctrl, 0x7500},  {NamedKey::pgdn, Modifier::ctrl, 0x7600},
        {NamedKey::home, Modifier::ctrl, 0x7700}, {NamedKey::pgup, Modifier::ctrl, 0x8400},
        {NamedKey::up, Modifier::ctrl, 0x8D00},   {NamedKey::down, Modifier::ctrl, 0x9100},
        {NamedKey::up, Modifier::alt, 0x9800},
        {NamedKey::center, Modifier::alt, plat::KEYWORD_OTHER_EXTENDED},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Scoped enums do not convert to numbers by themselves, hence the casts in the message.
        EXPECT_EQ(plat::named_key_word(c.key, c.modifier), c.word)
            << "key " << int(c.key) << " modifier " << int(c.modifier);
    }
}

// The list of run-time codes is empty, so the words come from the fixed table, the function key
// arithmetic and the final switch. F13 is the first of the second dozen, Shift-F1, and F61 is one
// past the last dozen. KEY_HELP is a key without a PC word, whereas KEY_RESIZE is no key and gives
// nullopt.
TEST(CursesKeyWord, CursesCodesAsPcKeys) {
    const plat::RuntimeKeyCodes none;
    // clang-format off
    const std::pair<int, std::optional<uint16_t>> cases[] = {
        {KEY_F(1), 0x3B00},      {KEY_F(10), 0x4400},      {KEY_F(11), 0x8500},  {KEY_F(12), 0x8600},
        {KEY_F(13), 0x5400},     {KEY_F(22), 0x5D00},      {KEY_F(25), 0x5E00},  {KEY_F(49), 0x6800},
        {KEY_HOME, 0x4700},      {KEY_UP, 0x4800},         {KEY_PPAGE, 0x4900},  {KEY_LEFT, 0x4B00},
        {KEY_RIGHT, 0x4D00},     {KEY_END, 0x4F00},        {KEY_DOWN, 0x5000},   {KEY_NPAGE, 0x5100},
        {KEY_IC, 0x5200},        {KEY_DC, 0x5300},         {KEY_A1, 0x4700},     {KEY_C3, 0x5100},
        {KEY_FIND, 0x4700},      {KEY_SELECT, 0x4F00},     {KEY_SLEFT, 0x4B00},  {KEY_SR, 0x4800},
        {KEY_BACKSPACE, 0x0E08}, {KEY_BTAB, 0x0F00},       {KEY_ENTER, 0x1C0D},
        {KEY_HELP, plat::KEYWORD_OTHER_EXTENDED},          {KEY_F(61), plat::KEYWORD_OTHER_EXTENDED},
        {KEY_RESIZE, std::nullopt},                        {KEY_MOUSE, std::nullopt},
    };
    // clang-format on
    for (const auto& [code, word] : cases) EXPECT_EQ(plat::curses_key_word(code, none), word) << "code " << code;
}

// Codes above KEY_MAX cannot clash with the predefined ones, so a match here has to come from the
// list passed in.
TEST(CursesKeyWord, CodesAssignedAtRunTime) {
    const plat::RuntimeKeyCodes codes = {
        {0x2000, {NamedKey::pgup, Modifier::ctrl}},
        {KEY_MAX + 7, {NamedKey::left, Modifier::ctrl}},
    };
    EXPECT_EQ(plat::curses_key_word(0x2000, codes), 0x8400);
    EXPECT_EQ(plat::curses_key_word(KEY_MAX + 7, codes), 0x7300);
    EXPECT_EQ(plat::curses_key_word(KEY_MAX + 8, codes), plat::KEYWORD_OTHER_EXTENDED);
    // The code that was Ctrl-Left above means nothing with an empty list: the lookup remembers no
    // codes from earlier calls.
    EXPECT_EQ(plat::curses_key_word(KEY_MAX + 7, {}), plat::KEYWORD_OTHER_EXTENDED);
}

}  // namespace
