// koz's main screen in a real terminal: layout, panels, keys, drives, end.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/koz_screen.h"

namespace {

// An 80 x 25 picture of cells, built from the layout rules.
class Picture {
public:
    // A cell is a string because one character on the screen may take several bytes.
    Picture() : cells_(25, std::vector<std::string>(80, " ")) {}
    // Spreads text over cells, one character each, from the lead byte: "─" starts with E2, whose
    // high half is E, so it takes three bytes. Characters of four bytes are not provided for, and
    // text running past column 79 throws from at().
    void put(int row, int col, const std::string& utf8) {
        for (size_t i = 0; i < utf8.size();) {
            size_t length = (static_cast<unsigned char>(utf8[i]) < 0x80)        ? 1
                            : (static_cast<unsigned char>(utf8[i]) >> 4) == 0xE ? 3
                                                                                : 2;
            cells_.at(row).at(col++) = utf8.substr(i, length);
            i += length;
        }
    }
    // A frame one cell outside a view of rows x cols at (row, col).
    void frame(int row, int col, int rows, int cols) {
        // The view must leave a free cell on all four sides, as these indexes are not checked. A
        // view of 4 x 24 at (3, 2) gets its lines on rows 2 and 7 and columns 1 and 26.
        for (int c = col; c < col + cols; ++c) cells_[row - 1][c] = cells_[row + rows][c] = "─";
        for (int r = row; r < row + rows; ++r) cells_[r][col - 1] = cells_[r][col + cols] = "│";
        cells_[row - 1][col - 1] = "┌";
        cells_[row - 1][col + cols] = "┐";
        cells_[row + rows][col - 1] = "└";
        cells_[row + rows][col + cols] = "┘";
    }
    std::string line(int row) const {
        std::string text;
        for (const std::string& cell : cells_[row]) text += cell;
        return text;
    }

private:
    std::vector<std::vector<std::string>> cells_;
};

// Counts cells, not bytes; the std::string fill constructor repeats a single char and could not
// repeat "─".
std::string repeat(const std::string& cell, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += cell;
    return text;
}

// The main screen as it stands after start-up, but for the figures of the
// Selected Disk panel, which depend on the disk.
Picture start_screen(char drive) {
    Picture p;
    p.put(0, 0, " F1-Help F2-Disks F3-Mask F4-Mode F5-Go F6-Mark F7-Cmpr F8-Del F9-Write F10-View");
    p.put(1, 5, " Tt-Tag  Uu-UnTag ");
    p.put(1, 57, " ^C-Z-Drive Esc-Exit ");
    p.put(2, 32, " KOZ 2.61 ");
    p.frame(3, 2, 4, 24);
    // Titles go in after their frame, since they overwrite part of its top line. Twelve cells
    // centred in a view 24 wide from column 2 start at 2 + 6 = 8.
    p.put(2, 1 + 1 + (24 - 12) / 2, " Scan Stats ");
    const char* stats[] = {"Directy's :", "Files     :", "Dup Files :", "Dup Bytes :"};
    for (int i = 0; i < 4; ++i) p.put(3 + i, 3, stats[i]);
    p.put(3, 15, "1");
    p.put(4, 15, "0");
    p.put(5, 15, "0");
    p.put(6, 15, "0");
    p.frame(5, 31, 2, 21);
    // The odd cell goes to the right: (21 - 12) / 2 is 4, so the title starts at 31 + 4 = 35.
    p.put(4, 30 + 1 + (21 - 12) / 2, " Scan Style ");
    p.put(5, 32, "Mask :");
    p.put(5, 39, "*.*");
    p.put(6, 32, "Mode :");
    p.put(6, 39, "NAME");
    p.frame(3, 57, 4, 21);
    p.put(2, 56 + 1 + (21 - 15) / 2, " Selected Disk ");
    const char* disk[] = {"Letter :", "Size   :", "Free   :", "Dup's  :"};
    for (int i = 0; i < 4; ++i) p.put(3 + i, 58, disk[i]);
    p.put(3, 67, std::string(1, drive));
    p.put(6, 67 + 9, "0");
    p.put(8, (80 - 31) / 2, "Select mode and drives to begin");
    p.frame(10, 1, 14, 78);
    // The headings and lines add up to 78 cells, columns 1 to 78, so the frame's corners at 0 and
    // 79 stay. A change in one width has to be made up in another.
    p.put(9, 1,
          "─ File Name " + repeat("─", 17) + " Path " + repeat("─", 19) + " Size " + repeat("─", 3) + " Date " +
              repeat("─", 2) + " Time ─");
    // Row 24 is the bottom line of the list's frame, 10 + 14; 35 cells centred in 78 start at
    // column 22.
    p.put(24, 1 + (78 - 35) / 2, " <PgUp> <PgDn> <Home> <End> <↑↓←→> ");
    return p;
}

// A Selected Disk figure: the number it shows, times its unit.
struct Figure {
    long long bytes;
    // The step between two figures that can be shown, which is how far a figure may fall short of
    // the true size.
    long long unit;
};
Figure read_figure(const std::string& text) {
    // atoll stops at the first character that is not a digit, so the letter can stay in the text:
    // "120K" gives 120, then 122880 bytes with a unit of 1024. Without a letter the unit is 1.
    Figure f{std::atoll(text.c_str()), 1};
    if (text.find('K') != std::string::npos) f.unit = 1LL << 10;
    if (text.find('M') != std::string::npos) f.unit = 1LL << 20;
    if (text.find('G') != std::string::npos) f.unit = 1LL << 30;
    f.bytes *= f.unit;
    return f;
}

class MainScreen : public KozScreenTest {
protected:
    void SetUp() override {
        tree_.dir("c");
        tree_.dir("d");
        tree_.file("c/readme.txt", "hello\n");
    }
    // Extra arguments follow the two drives; the launcher, empty in most tests, is handed on to
    // start_koz.
    void start(std::vector<std::string> extra = {}, const std::vector<std::string>& launcher = {}) {
        std::vector<std::string> args = {"--drive", "C=" + tree_.path("c"), "--drive", "D=" + tree_.path("d")};
        args.insert(args.end(), extra.begin(), extra.end());
        screen_ = start_koz(args, tree_.path("c"), {}, launcher);
        ASSERT_TRUE(screen_->wait_for("Select mode and drives to begin")) << screen_->dump();
    }
};

TEST_F(MainScreen, StartsWithTheWholeLayout) {
    start();
    Picture expected = start_screen('C');
    auto lines = screen_->lines();
    for (int row = 0; row < 25; ++row) {
        if (row >= 4 && row <= 5) continue;  // disk size and free space: below
        EXPECT_EQ(lines[row], expected.line(row)) << "row " << row << "\n" << screen_->dump();
    }
    struct statvfs disk {};
    ASSERT_EQ(statvfs(tree_.path("c").c_str(), &disk), 0);
    Figure size = read_figure(field(4, 67, 11));
    // statvfs counts f_blocks in units of f_frsize, so their product is the size in bytes.
    long long true_size = static_cast<long long>(disk.f_blocks) * static_cast<long long>(disk.f_frsize);
    EXPECT_LE(size.bytes, true_size) << field(4, 67, 11);
    // Together with the check above, this accepts a figure rounded down and no other. For 5000000
    // bytes, 4882K is 4999168, and one unit more is 5000192, past the true size.
    EXPECT_GT(size.bytes + size.unit, true_size) << field(4, 67, 11);
    // Free space may change while the test runs, so it is not compared with a figure from statvfs.
    EXPECT_GT(read_figure(field(5, 67, 11)).bytes, 0) << field(5, 67, 11);
    // The loop skipped row 4 whole, label included, so the label is checked here.
    EXPECT_EQ(cells_text(lines[4], 58, 8), "Size   :");
}

TEST_F(MainScreen, ColoursFollowThePalette) {
    start();
    auto cells = screen_->cells();
    // fg and bg are the terminal's colour numbers, while the attribute in the description uses the
    // PC's, with red and blue swapped: in 0x74 the text is PC red, 4, which the terminal calls 1.
    struct Case {
        int row, col, fg, bg;
        const char* what;
    };
    // clang-format off
    const Case cases[] = {
        {0, 3, 0, 7, "key bar 0x70"},      {0, 1, 1, 7, "key name 0x74"},
        {2, 33, 14, 0, "title 0x0B"},      {3, 3, 11, 5, "panel label 0x5E"},
        {3, 67, 15, 5, "panel value 0x5F"}, {8, 30, 15, 0, "status line 0x0F"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(cells[c.row][c.col].fg, c.fg) << c.what;
        EXPECT_EQ(cells[c.row][c.col].bg, c.bg) << c.what;
    }
    // The cell is blank, so only the background, the high digit of 0x05, can be seen.
    EXPECT_EQ(cells[1][0].bg, 0) << "background 0x05";
}

TEST_F(MainScreen, MonochromeShowsTheMonochromePalette) {
    start({"--mono"});
    auto cells = screen_->cells();
    EXPECT_TRUE(cells[0][3].reverse) << "key bar 0x70";
    EXPECT_TRUE(cells[2][33].bold) << "title 0x0B";
    EXPECT_EQ(cells[3][3].fg, -1) << "no colours";
}

TEST_F(MainScreen, F4SwitchesTheModeBackAndForth) {
    start();
    press("F4", [&] { return field(6, 39, 5) == "ALIAS"; });
    // The fifth cell must be blank again, which shows that the last letter of ALIAS was wiped.
    press("F4", [&] { return field(6, 39, 5) == "NAME "; });
}

TEST_F(MainScreen, CtrlLettersShowADriveOrSayItIsNotThere) {
    start();
    press("C-d", [&] { return field(3, 67, 1) == "D"; });
    // Only C and D were given with --drive, so E is the one that cannot be shown.
    press("C-e", [&] { return shows("Can't log to drive."); });
    // The message's 19 cells are centred in 62 that start at column 9: 9 + 21 = 30.
    EXPECT_EQ(field(12, 9 + (62 - 19) / 2, 19), "Can't log to drive.");
    EXPECT_TRUE(screen_->wait_for("[ Hit any key to continue ]"));
    EXPECT_TRUE(screen_->wait_for("Disk not available, unable to proceed"));
    press("x", [&] { return screen_->line(12).find("Can't log") == std::string::npos; });
    // The status line is waited for on its own, since the box may vanish before the line is
    // cleared.
    EXPECT_TRUE(screen_->wait_until([&] { return screen_->line(8).find_first_not_of(' ') == std::string::npos; }))
        << "status line cleared\n"
        << screen_->dump();
}

TEST_F(MainScreen, F5GoesThroughTheDriverAndBack) {
    start();
    press("F5", [&] { return screen_->line(8).find("Select mode") == std::string::npos; });
    press("F4", [&] { return field(6, 39, 5) == "ALIAS"; });  // keys still served
}

TEST_F(MainScreen, EscEndsWithTheBannerAndCodeZero) {
    start();
    // The key is sent once the program is waiting for input; unlike press(), keys() is given no
    // screen change to wait for.
    ASSERT_TRUE(screen_->wait_reading_keys()) << screen_->dump();
    screen_->keys({"Escape"});
    EXPECT_EQ(screen_->wait_exit(), 0);
    ASSERT_TRUE(screen_->wait_for("KOZ v2.61")) << screen_->dump();
    const std::string banner = " KOZ v2.61 - Duplicate file finder.  Copyright (C) KOZ authors";
    EXPECT_EQ(field(0, 7, static_cast<int>(banner.size())), banner) << screen_->dump();
}

// The controlling terminal of the shell's child in the pane (the "tty_nr"
// of /proc/PID/stat; 0: none), -1 when there is no such child.
int controlling_terminal_of_child(int shell) {
    // The kernel lists children by thread; the main thread has the process's own number, hence the
    // number twice. The first child listed is the one examined.
    std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
    int child = -1;
    if (!(children >> child)) return -1;
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in brackets and may itself hold blanks or brackets, so the fields
    // are counted from the last closing one.
    const size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(text.substr(name_end + 2));
    std::string state, parent, group, session;
    int terminal = -1;
    // After the name come state, parent, process group, session and terminal; the first four are
    // read just to reach the fifth.
    fields >> state >> parent >> group >> session >> terminal;
    return terminal;
}

// As under su user -c koz from a terminal: no controlling terminal
// (/dev/tty gives ENXIO), standard input and output still the pane.  The
// main screen is shown there and its keys work, and a change of size,
// which sends no SIGWINCH to a process outside the terminal's session, is
// noticed all the same.
TEST_F(MainScreen, WithoutAControllingTerminalStandardInputAndOutputAreTheTerminal) {
    // setsid runs koz in a new session, which has no controlling terminal; -w makes it wait and
    // pass on koz's exit code, which the last check relies on.
    start({}, {"setsid", "-w"});
    // Without this check the test could pass with a controlling terminal present and prove
    // nothing.
    ASSERT_EQ(controlling_terminal_of_child(screen_->pid()), 0) << "koz has a controlling terminal\n"
                                                                << screen_->dump();
    press("F4", [&] { return field(6, 39, 5) == "ALIAS"; });
    ASSERT_TRUE(screen_->wait_reading_keys()) << screen_->dump();
    screen_->resize(40, 10);
    ASSERT_TRUE(screen_->wait_for("KOZ needs a terminal of 80 x 25")) << screen_->dump();
    screen_->resize(80, 25);
    // ALIAS was chosen before the resize, so finding it again shows that the program redrew its
    // current state and did not start afresh.
    ASSERT_TRUE(screen_->wait_until([&] {
        return screen_->line(0).find("F1-Help F2-Disks") != std::string::npos && field(6, 39, 5) == "ALIAS";
    })) << "drawn again whole\n"
        << screen_->dump();
    press("F4", [&] { return field(6, 39, 5) == "NAME "; });
    ASSERT_TRUE(screen_->wait_reading_keys()) << screen_->dump();
    screen_->keys({"Escape"});
    EXPECT_EQ(screen_->wait_exit(), 0) << screen_->dump();
}

TEST_F(MainScreen, ADriveWhoseRootVanishedIsReportedAndTheProgramGoesOn) {
    start();
    // Removed after the start, so the drive was valid when koz was given it.
    std::system(("rm -rf '" + tree_.path("d") + "'").c_str());
    press("C-d", [&] { return shows("Can't log to drive."); });
    press("Enter", [&] { return screen_->line(12).find("Can't log") == std::string::npos; });
    // Ctrl-C has to arrive as the key for drive C; taken as an interrupt, it would end the program
    // here.
    press("C-c", [&] { return field(3, 67, 1) == "C"; });
    ASSERT_TRUE(screen_->wait_reading_keys()) << screen_->dump();
    screen_->keys({"Escape"});
    EXPECT_EQ(screen_->wait_exit(), 0) << screen_->dump();
}

// Started in a directory removed since, the program cannot log to its
// start drive: the box, then the error screen, and code 2.
TEST_F(MainScreen, AStartDirectoryThatIsGoneCannotBeLoggedToAndEndsWithTwo) {
    tree_.dir("gone");
    TmuxScreen::Options options;
    options.cwd = tree_.path("gone");
    // The binary's path, given after the script, becomes $0. && starts koz only if the directory
    // was removed, and exec puts it in the shell's place, so the exit code awaited below is its
    // own.
    screen_ = std::make_unique<TmuxScreen>(
        std::vector<std::string>{"sh", "-c", "rmdir \"$(pwd)\" && exec \"$0\"", KOZ_BINARY}, options);
    ASSERT_TRUE(screen_->wait_for("Can't log to drive")) << screen_->dump();
    // Closing the box leads to the error screen, after which the program ends with no further key.
    press("Enter", [&] { return shows("Problem logging to current disk."); });
    EXPECT_EQ(screen_->wait_exit(), 2) << screen_->dump();
    EXPECT_TRUE(shows("KOZ v2.61 - Duplicate file finder.")) << screen_->dump();
}

}  // namespace
