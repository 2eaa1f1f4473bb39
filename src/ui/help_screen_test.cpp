/*
 * Checks the help screen in three ways: the scroll arithmetic of help_top_after on plain numbers,
 * the layout rules kept by the help_lines table, and one whole show_help run with keys scripted on
 * the headless screen. Only the last needs a started screen.
 */
#include "ui/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "ui/help_text.h"

namespace {

TEST(HelpScroll, KeysMoveTheViewWithinTheText) {
    struct Case {
        uint16_t key;
        int from, to;
    };
    // The results imply a view of 23 rows, so with 100 lines the last top row is 100 - 23 = 77.
    // PgDn from 69 would reach 92 and stops at 77; PgUp from 10 stops at 0. Keys that do not
    // scroll give back the row they came with.
    const Case cases[] = {
        {READ_KEY_PGDN, 0, 23},  {READ_KEY_PGDN, 23, 46}, {READ_KEY_PGDN, 46, 69},
        {READ_KEY_PGDN, 69, 77}, {READ_KEY_PGDN, 77, 77}, {READ_KEY_PGUP, 77, 54},
        {READ_KEY_PGUP, 10, 0},  {READ_KEY_UP, 0, 0},     {READ_KEY_UP, 5, 4},
        {READ_KEY_DOWN, 76, 77}, {READ_KEY_DOWN, 77, 77}, {READ_KEY_HOME, 40, 0},
        {READ_KEY_END, 3, 77},   {READ_KEY_F1, 9, 9},     {'x', 9, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(help_top_after(c.key, c.from, 100), c.to) << c.key << " from " << c.from;
    EXPECT_EQ(help_top_after(READ_KEY_END, 0, 10), 0) << "a text shorter than the view";
}

TEST(HelpText, LinesFitTheWindowAndTheSectionsComeInOrder) {
    const char* const sections[] = {"INTRODUCTION",          "KOZ COMMAND-LINE OPTIONS",
                                    "KOZ ON-LINE FUNCTIONS", "SPECIAL OPERATIONS KEYS",
                                    "TAGGING BY GROUPS",     "THE STATUS DISPLAY"};
    int next = 0;
    for (int row = 0; help_lines[row] != nullptr; ++row) {
        std::string line = help_lines[row];
        EXPECT_GE(line.size(), 1u) << "an empty line is a blank";
        EXPECT_LE(line.size(), 78u) << row;
        // A section counts only once those before it have been found, so a swapped pair leaves
        // next below 6. The test of next also keeps the index inside sections.
        if (next < 6 && line.find(sections[next]) != std::string::npos) ++next;
    }
    EXPECT_EQ(next, 6);
}

// Each heading stands after two or three empty lines and before one.
TEST(HelpText, EveryHeadingHasTwoOrThreeEmptyLinesBeforeItAndOneAfter) {
    std::vector<std::string> lines;
    for (int row = 0; help_lines[row] != nullptr; ++row) lines.emplace_back(help_lines[row]);
    auto empty = [&](size_t row) { return row < lines.size() && lines[row] == " "; };
    int headings = 0;
    for (size_t row = 0; row < lines.size(); ++row) {
        const std::string& line = lines[row];
        const size_t text = line.find_first_not_of(' ');
        // npos has to be tested by itself: it is the largest size_t, so text < 20 would let a
        // blank line through as a heading.
        if (text == std::string::npos || text < 20) continue;  // a heading is centred
        ++headings;
        size_t before = 0;
        while (before < row && empty(row - 1 - before)) ++before;
        EXPECT_TRUE(before == 2 || before == 3) << line << ": " << before << " empty lines before";
        EXPECT_TRUE(empty(row + 1) && !empty(row + 2)) << line << ": one empty line after";
    }
    EXPECT_EQ(headings, 6);
}

TEST(HelpScreen, EscLeavesTheMainScreenAsItWasAndOtherKeysAreSilent) {
    start_screen();
    std::string before;
    for (int row = 0; row < 25; ++row) before += headless_screen_row(row);
    headless_push_keys(
        {KEYWORD_PGDN, KEYWORD_F1, typed_key_word('a'), KEYWORD_END, KEYWORD_UP, KEYWORD_ESC});  // PgDn F1 a End Up Esc
    show_help();
    std::string after;
    for (int row = 0; row < 25; ++row) after += headless_screen_row(row);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(headless_tones().empty());
    EXPECT_EQ(headless_keys_left(), 0);
}

}  // namespace
