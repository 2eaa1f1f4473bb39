// Console output to the plain terminal, before the kit takes the terminal
// over and after it gives it back.  Standard output is flushed first, so
// text the program printed there comes before the console's.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/console/console_state.h"
#include "platform/terminal/terminal.h"
#include "platform/video.h"

namespace plat {

namespace {

void advance_row(ConsoleState& con) { con.plain_row = std::min(con.plain_row + 1, SCREEN_ROWS); }

}  // namespace

void plain_write(std::string_view bytes) {
    ConsoleState& con = console();
    std::fflush(stdout);
    tty_plain_attr(con.attribute);
    // Ordinary characters go out in runs, one terminal write per run.
    size_t run_start = 0;
    auto write_run = [&](size_t end) {
        if (end > run_start) tty_plain_write(bytes.substr(run_start, end - run_start));
        run_start = end + 1;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte != '\n' && byte != '\r' && byte != '\a' && byte != '\b') {
            if (++con.plain_col > SCREEN_COLS) {  // the terminal wraps by itself
                con.plain_col = 1;
                advance_row(con);
            }
            continue;
        }
        write_run(i);
        if (byte == '\n') {
            tty_plain_write("\n");  // the line discipline returns the carriage too
            con.plain_col = 1;
            advance_row(con);
        } else if (byte == '\r') {
            con.plain_col = con.left;
            tty_plain_move(con.plain_col, 0);
        } else if (byte == '\b') {
            con.plain_col = std::max(con.plain_col - 1, con.left);
            tty_plain_move(con.plain_col, 0);
        } else {
            terminal_bell();
        }
    }
    write_run(bytes.size());
}

// Text the program prints on standard output meanwhile shows in it too,
// as on a DOS screen, where every write takes the current attribute.
void plain_attr() {
    std::fflush(stdout);
    tty_plain_attr(console().attribute);
}

void plain_clear() {
    ConsoleState& con = console();
    std::fflush(stdout);
    tty_plain_attr(con.attribute);
    tty_plain_clear();
    con.plain_col = 1;
    con.plain_row = 1;
    if (con.left != 1 || con.top != 1) plain_move(con.left, con.top);
}

void plain_move(int col, int row) {
    ConsoleState& con = console();
    std::fflush(stdout);
    tty_plain_move(col, row == con.plain_row ? 0 : row);
    con.plain_col = col;
    con.plain_row = row;
}

void plain_record(std::string_view bytes) {
    console().captured.append(bytes);
    std::fflush(stdout);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

void plain_record_rows_down(int rows) {
    if (rows > 0) plain_record(std::string(static_cast<size_t>(rows), '\n'));
}

void plain_record_cleared() {
    const std::string& captured = console().captured;
    if (!captured.empty() && captured.back() != '\n') plain_record("\n");
}

}  // namespace plat
