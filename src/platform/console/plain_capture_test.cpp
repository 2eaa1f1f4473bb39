#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console/console_state.h"
#include "platform/console/console_test_support.h"

namespace {

using console_test::ConsoleTest;
using console_test::text_at;

class ConsolePlainTest : public ConsoleTest {};

// Headless, the plain terminal's output is recorded (and lands on the
// in-memory screen too); what the console writes while the kit runs is not.
TEST_F(ConsolePlainTest, RecordsOnlyWhatThePlainTerminalWouldShow) {
    con_textattr(0x07);
    con_cprintf("Timing system...");
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    con_gotoxy(1, 10);
    con_cputs("inside the kit\n");
    EXPECT_EQ(text_at(1, 10, 14), "inside the kit");
    win_shutdown();

    con_window(1, 1, 80, 25);
    con_textattr(0x1F);
    con_clrscr();
    con_gotoxy(9, 1);
    con_cprintf(" KOZ v%d.%02d \r\n", 2, 61);
    con_putch('!');
    con_gotoxy(1, 4);
    con_cputs("two rows down");
    EXPECT_EQ(headless_console_text(), "Timing system...\n KOZ v2.61 \r\n!\n\ntwo rows down");
    EXPECT_EQ(text_at(1, 1, 22), "         KOZ v2.61    ");
    EXPECT_EQ(console_test::attr_at(10, 1), 0x1F);
    EXPECT_EQ(text_at(1, 2, 2), "! ");
}

TEST_F(ConsolePlainTest, ResetClearsTheRecordAndTheConsoleState) {
    con_window(5, 5, 20, 10);
    con_textattr(0x4E);
    con_cputs("something");
    plat::console_reset();
    EXPECT_EQ(headless_console_text(), "");
    EXPECT_EQ(con_gettextattr(), 0x07);
    con_gotoxy(80, 25);  // the whole screen again
    EXPECT_EQ(headless_cursor_row(), 24);
    EXPECT_EQ(headless_cursor_col(), 79);
}

// Standard output and standard error into one file for the duration.
class SharedOutput {
public:
    SharedOutput() : file_(std::tmpfile()), saved_out_(dup(1)), saved_err_(dup(2)) {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(fileno(file_), 1);
        dup2(fileno(file_), 2);
    }
    ~SharedOutput() {
        restore();
        std::fclose(file_);
    }
    std::string text() {
        restore();
        std::string text;
        std::rewind(file_);
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) text.push_back(static_cast<char>(c));
        return text;
    }

private:
    void restore() {
        if (saved_out_ < 0) return;
        std::fflush(stdout);
        dup2(saved_out_, 1);
        dup2(saved_err_, 2);
        close(saved_out_);
        close(saved_err_);
        saved_out_ = saved_err_ = -1;
    }
    std::FILE* file_;
    int saved_out_;
    int saved_err_;
};

// Without a terminal the plain console writes to standard error, after what
// the program had already printed on standard output.
TEST_F(ConsolePlainTest, PlainOutputGoesToStandardErrorAfterStandardOutput) {
    SharedOutput output;
    std::printf("usage text\n");
    con_cputs("banner\r\n");
    std::printf("more usage\n");
    con_cprintf("%s", "message");
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    con_cputs("on the screen only");
    win_shutdown();
    EXPECT_EQ(output.text(), "usage text\nbanner\r\nmore usage\nmessage");
}

}  // namespace
