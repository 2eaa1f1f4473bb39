// The platform in a real terminal: the kit demo drawn through ncurses in a
// tmux pane, with real keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/tmux_screen.h"

namespace {

// Runs the demo in a tmux pane, sends it keys or signals and compares the cells that appear with
// what the demo is known to draw. KitDemo starts the program directly, and its tests call start()
// before they touch screen_; KitDemoEnding wraps it in a shell that outlives it and reports on the
// terminal. Both wait for "Key:" first, so that the screen is drawn before a test acts. Positions
// are zero-based cells, which at() joins into text, so a line-drawing character counts as one
// column.
std::string at(TmuxScreen& screen, int row, int col, int length) {
    auto cells = screen.cells();
    std::string text;
    for (int i = 0; i < length; ++i) text += cells.at(row).at(col + i).ch;
    return text;
}

class KitDemo : public ::testing::Test {
protected:
    void start(std::vector<std::string> extra = {}, TmuxScreen::Options options = {}) {
        std::vector<std::string> argv = {KIT_DEMO_BINARY};
        argv.insert(argv.end(), extra.begin(), extra.end());
        screen_ = std::make_unique<TmuxScreen>(argv, options);
        ASSERT_TRUE(screen_->wait_for("Key:")) << screen_->dump();
    }
    // The panel's inside starts at (3, 5) and the demo prints the word at its row 0, column 6,
    // hence column 11; "0x" and four digits fill six cells.
    std::string key_shown() { return at(*screen_, 3, 11, 6); }
    std::unique_ptr<TmuxScreen> screen_;
};

TEST_F(KitDemo, DrawsFramesTitlesTextAndTheConsole) {
    start();
    TmuxScreen& s = *screen_;
    // Panel: 5 x 40 at (3, 5); frame one cell outside; " Demo " centred.
    EXPECT_EQ(at(s, 2, 4, 3), "┌──");
    // Six cells centred in 40 leave 17 on the left: 5 + 17 = 22. The bottom title, 13 wide, starts
    // at 5 + 13 = 18.
    EXPECT_EQ(at(s, 2, 22, 6), " Demo ");
    EXPECT_EQ(at(s, 2, 45, 1), "┐");
    EXPECT_EQ(at(s, 5, 4, 1), "│");
    EXPECT_EQ(at(s, 8, 4, 2), "└─");
    EXPECT_EQ(at(s, 8, 18, 13), "[ Esc quits ]");
    EXPECT_EQ(at(s, 5, 6, 25), "Box ┌─┐ │·│ arrows ↑↓←→ t");
    // The tall window shows the first five of its fifty lines.
    EXPECT_EQ(at(s, 3, 55, 7), "line 00");
    EXPECT_EQ(at(s, 7, 55, 7), "line 04");
    // The demo's con_gotoxy(3, 13) takes column then row, counted from 1, so the text lands at row
    // 12, column 2 here.
    EXPECT_EQ(at(s, 12, 2, 15), "console at 3,13");
}

TEST_F(KitDemo, ShowsTheAttributesColours) {
    start();
    auto cells = screen_->cells();
    const ScreenCell& panel = cells[3][6];  // 0x5E: yellow on magenta
    // The PC's colour numbers have the red and blue bits the other way round from the terminal's:
    // yellow is 14 there and 11 here, blue is 1 there and 4 here, while magenta is 5 in both.
    EXPECT_EQ(panel.fg, 11);
    EXPECT_EQ(panel.bg, 5);
    const ScreenCell& bar = cells[0][2];  // 0x70: black on light grey
    EXPECT_EQ(bar.fg, 0);
    EXPECT_EQ(bar.bg, 7);
    const ScreenCell& background = cells[20][40];  // 0x1F: white on blue
    EXPECT_EQ(background.fg, 15);
    EXPECT_EQ(background.bg, 4);
}

TEST_F(KitDemo, DecodesTheTerminalsKeysIntoPcKeyWords) {
    start();
    struct Case {
        std::string tmux_key;
        // The high byte is the key's scan code and the low byte its character: "a" is 0x1E61,
        // while Alt-X has no character and gives 0x2D00.
        std::string word;
    };
    // clang-format off
    const Case cases[] = {
        {"F1", "0x3B00"},      {"F10", "0x4400"},     {"Up", "0x4800"},      {"Down", "0x5000"},
        {"Left", "0x4B00"},    {"Right", "0x4D00"},   {"Home", "0x4700"},    {"End", "0x4F00"},
        {"NPage", "0x5100"},   {"PPage", "0x4900"},   {"C-PPage", "0x8400"}, {"C-NPage", "0x7600"},
        {"C-Left", "0x7300"},  {"C-Right", "0x7400"}, {"C-Home", "0x7700"},  {"Enter", "0x1C0D"},
        {"BSpace", "0x0E08"},  {"Tab", "0x0F09"},     {"C-c", "0x2E03"},     {"C-z", "0x2C1A"},
        {"C-s", "0x1F13"},     {"C-\\", "0x2B1C"},    {"a", "0x1E61"},       {"M-x", "0x2D00"},
    };
    // clang-format on
    for (const Case& c : cases) {
        screen_->keys({c.tmux_key});
        // No two words in the table are equal, so a word left by the previous key cannot satisfy
        // this wait.
        EXPECT_TRUE(screen_->wait_until([&] { return key_shown() == c.word; }, std::chrono::seconds(5)))
            << c.tmux_key << " shows " << key_shown();
    }
}

TEST_F(KitDemo, HidingAWindowRestoresWhatWasBeneath) {
    start();
    auto before = screen_->lines();
    screen_->keys({"F2"});
    ASSERT_TRUE(screen_->wait_for("Overlay window"));
    screen_->keys({"F2"});
    // The overlay's inside starts at row 5 and its text is on its second line, hence row 6.
    ASSERT_TRUE(screen_->wait_until([&] { return screen_->line(6).find("Overlay") == std::string::npos; }));
    auto after = screen_->lines();
    // Only the key field changed (it shows F2's word).
    for (int row = 0; row < 25; ++row) {
        // The overlay's frame begins at row 4, so leaving out row 3 skips nothing that it covered.
        if (row != 3) {
            EXPECT_EQ(after[row], before[row]) << "row " << row;
        }
    }
}

TEST_F(KitDemo, ViewMovesOverATallWindow) {
    start();
    screen_->keys({"NPage"});
    ASSERT_TRUE(screen_->wait_until([&] { return at(*screen_, 3, 55, 7) == "line 05"; })) << screen_->dump();
    EXPECT_EQ(at(*screen_, 7, 55, 7), "line 09");
}

TEST_F(KitDemo, LoneEscEndsAtOnceAndTheConsoleIsPlainAgain) {
    start();
    screen_->keys({"Escape"});
    EXPECT_EQ(screen_->wait_exit(), 0);
    EXPECT_TRUE(screen_->wait_for("Demo ended.")) << screen_->dump();
    // The full screen is gone: the normal screen shows what was printed before it.
    EXPECT_TRUE(screen_->wait_for("Starting the kit demo...")) << screen_->dump();
    // Here the wait is meant to run out, so it is kept short.
    EXPECT_FALSE(screen_->wait_for("Key:", std::chrono::milliseconds(200)));
}

TEST_F(KitDemo, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
    start();
    screen_->resize(40, 10);
    // The notice must be up before the key is sent, or F1 could still reach the demo at full size.
    EXPECT_TRUE(screen_->wait_for("80 x 25")) << screen_->dump();
    screen_->keys({"F1"});  // typed blind: must not reach the program
    screen_->resize(80, 25);
    ASSERT_TRUE(screen_->wait_for("Key:")) << screen_->dump();
    EXPECT_EQ(at(*screen_, 2, 22, 6), " Demo ");
    EXPECT_NE(key_shown(), "0x3B00");
}

TEST_F(KitDemo, MonochromeShowsAttributesAsTheMdaDoes) {
    start({"--mono"});
    auto cells = screen_->cells();
    EXPECT_TRUE(cells[0][2].reverse);   // 0x70
    EXPECT_FALSE(cells[3][6].reverse);  // 0x5E: ordinary, bright
    // The low digit E has the intensity bit set, which shows as bold when there are no colours.
    EXPECT_TRUE(cells[3][6].bold);
    EXPECT_EQ(cells[3][6].fg, -1);  // no colours at all
    EXPECT_EQ(cells[3][6].bg, -1);
}

// The demo runs under a shell that, once it has ended, prints which of the
// terminal's line settings are back.
class KitDemoEnding : public ::testing::Test {
protected:
    // tr puts each setting on a line of its own and grep -x takes whole lines, so "-icanon", the
    // setting switched off, does not match. The semicolon after the demo lets the check run
    // whatever its exit code.
    void SetUp() override {
        screen_ = std::make_unique<TmuxScreen>(std::vector<std::string>{
            "sh", "-c",
            std::string(KIT_DEMO_BINARY) +
                "; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo END"});
        ASSERT_TRUE(screen_->wait_for("Key:")) << screen_->dump();
    }
    int demo_pid() {
        // The pane's own process is the shell, so the demo's number is read from the bottom line,
        // where the demo prints it.
        std::string status_line = screen_->line(24);
        return std::stoi(status_line.substr(status_line.find("pid ") + 4));
    }
    void expect_terminal_back() {
        // Waiting for END alone first tells a demo that never ended from one that left the
        // settings changed.
        ASSERT_TRUE(screen_->wait_for("END")) << screen_->dump();
        EXPECT_TRUE(screen_->wait_for("icanon echo END")) << screen_->dump();
    }
    std::unique_ptr<TmuxScreen> screen_;
};

TEST_F(KitDemoEnding, TerminateGivesTheTerminalBack) {
    ASSERT_EQ(kill(demo_pid(), SIGTERM), 0);
    expect_terminal_back();
}

TEST_F(KitDemoEnding, HangupGivesTheTerminalBack) {
    ASSERT_EQ(kill(demo_pid(), SIGHUP), 0);
    expect_terminal_back();
}

TEST_F(KitDemoEnding, ACrashGivesTheTerminalBack) {
    screen_->keys({"F9"});
    expect_terminal_back();
}

TEST_F(KitDemoEnding, InterruptAndQuitAreIgnored) {
    ASSERT_EQ(kill(demo_pid(), SIGINT), 0);
    ASSERT_EQ(kill(demo_pid(), SIGQUIT), 0);
    // The key's word can appear only if the demo survived both signals and still reads keys.
    screen_->keys({"F1"});
    EXPECT_TRUE(screen_->wait_for("0x3B00")) << screen_->dump();
}

}  // namespace
