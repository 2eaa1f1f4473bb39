// The kit's screen: ncurses shows the active video memory on the terminal,
// sending only the cells that changed, and reads the keys.
#include <signal.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "platform/terminal/curses_api.h"
#include "platform/terminal/curses_keys.h"
#include "platform/terminal/screen_cells.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/tty_state.h"
#include "platform/video/video_state.h"

namespace plat {

namespace {

constexpr int64_t flush_interval_ns = 50 * ns_per_ms;
// A terminal that is not the process's controlling one (su user -c koz,
// setsid) sends no SIGWINCH: a wait for a key looks at its size this often.
constexpr int size_poll_ms = 200;

struct ScreenState {
    SCREEN* screen = nullptr;
    FILE* input = nullptr;
    FILE* output = nullptr;
    RuntimeKeyCodes keys;
    ColourDepth depth = ColourDepth::mono;
    int colour_pairs = 0;
    CellShadow shadow;
    int rows = 0;  // the terminal's size when last drawn
    int cols = 0;
    bool notice_shown = false;
    int cursor_mode = -1;  // last curs_set
    int64_t last_flush_ns = 0;
    unsigned resizes_seen = 0;
    std::thread::id owner;  // the thread that started it: the only one that draws
};

// Resizes counted as the terminal sends them: shrunk and grown back
// between two flushes, it has the old size again but has lost what it
// showed, and only the count tells.
std::atomic<unsigned> resizes{0};
struct sigaction curses_resize_action;

void on_resize(int number) {
    resizes.fetch_add(1);
    // A handler set with SA_SIGINFO takes other arguments, and SIG_DFL and SIG_IGN are no
    // functions, so none of these may be called.
    if ((curses_resize_action.sa_flags & SA_SIGINFO) == 0 && curses_resize_action.sa_handler != SIG_DFL &&
        curses_resize_action.sa_handler != SIG_IGN)
        curses_resize_action.sa_handler(number);
}

// ncurses keeps its own handler, for its KEY_RESIZE: it runs after ours.
// No SA_RESTART, as ncurses has none: a key read must wake up for it.
void count_resizes() {
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(SIGWINCH, &action, &previous);
    // A second start can find on_resize still in place. Saved as the previous handler, it would
    // call itself without end.
    if (previous.sa_handler != on_resize) curses_resize_action = previous;
}

ScreenState& state() {
    // Never destroyed: the exit handlers may still need it.
    static ScreenState& s = *new ScreenState;
    return s;
}

bool too_small(const ScreenState& s) { return s.rows < SCREEN_ROWS || s.cols < SCREEN_COLS; }

void close_streams(ScreenState& s) {
    if (s.input != nullptr) std::fclose(s.input);
    if (s.output != nullptr) std::fclose(s.output);
    s.input = s.output = nullptr;
}

// Each stream gets its own duplicate of fd, because fclose closes the descriptor and the
// terminal's must stay open for plain output.
bool open_streams(ScreenState& s, int fd) {
    const int in_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const int out_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    s.input = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
    s.output = out_fd >= 0 ? fdopen(out_fd, "w") : nullptr;
    if (s.input != nullptr && s.output != nullptr) return true;
    // fdopen leaves its descriptor open when it fails. No stream owns it then, so close_streams
    // would miss it.
    if (s.input == nullptr && in_fd >= 0) close(in_fd);
    if (s.output == nullptr && out_fd >= 0) close(out_fd);
    close_streams(s);
    return false;
}

void start_colours(ScreenState& s) {
    s.depth = ColourDepth::mono;
    // COLORS and COLOR_PAIRS hold their values only once start_color has run.
    if (runtime().mono || !has_colors() || start_color() != OK) return;
    s.depth = colour_depth(COLORS, COLOR_PAIRS);
    s.colour_pairs = COLOR_PAIRS;
    if (s.depth == ColourDepth::mono) return;
    const int foregrounds = s.depth == ColourDepth::colours16 ? 16 : 8;
    // 16 foregrounds with 8 backgrounds need 128 pairs, 8 need 64. When all of them are used, pair
    // 0 stands for a combination too, and as the loop below skips it, its colours are fixed here.
    if (colour_pairs_used(s.depth, s.colour_pairs) == foregrounds * 8) {
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);  // pair 0 is in use
    }
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < foregrounds; ++fg) {
            const int pair = colour_pair(fg, bg, s.depth, s.colour_pairs);
            if (pair > 0) init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
        }
    }
}

attr_t curses_attributes(const CellStyle& style) {
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.blink) attrs |= A_BLINK;
    if (style.reverse) attrs |= A_REVERSE;
    if (style.underline) attrs |= A_UNDERLINE;
    return attrs;
}

// An invisible cell loses colour and attributes, so its look rests on the glyph from render_cell
// alone.
void draw_cell(const ScreenState& s, int row, int col, uint8_t character, uint8_t attribute) {
    const RenderedCell cell = render_cell(character, attribute, s.depth, tty().utf8);
    const short pair = s.depth == ColourDepth::mono || cell.style.invisible
                           ? 0
                           : static_cast<short>(colour_pair(cell.style.fg, cell.style.bg, s.depth, s.colour_pairs));
    const attr_t attrs = cell.style.invisible ? A_NORMAL : curses_attributes(cell.style);
    const wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
    cchar_t shown{};
    setcchar(&shown, text, attrs, pair, nullptr);
    mvwadd_wchnstr(stdscr, row, col, &shown, 1);  // never moves on, so the last cell is safe
}

void set_cursor_mode(ScreenState& s, int mode) {
    if (s.cursor_mode == mode) return;
    curs_set(mode);
    s.cursor_mode = mode;
}

// Must come after the cells are drawn and before wnoutrefresh, as the refresh leaves the
// terminal's cursor where stdscr's is. A position off the screen hides the cursor.
void place_cursor(ScreenState& s) {
    const CursorState& c = cursor();
    const bool on_screen = c.row >= 0 && c.row < SCREEN_ROWS && c.col >= 0 && c.col < SCREEN_COLS;
    if (cursor_visible() && on_screen) {
        wmove(stdscr, c.row, c.col);
        set_cursor_mode(s, 1);
    } else {
        set_cursor_mode(s, 0);
    }
}

// Everything is drawn again after a change of size.
void follow_size(ScreenState& s) {
    winsize size{};
    int rows = LINES;
    int cols = COLS;
    // ncurses' own size serves when the terminal cannot tell its size or reports zero.
    if (ioctl(runtime().tty_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        cols = size.ws_col;
    }
    // Read once: a resize that comes during the redraw then still differs from resizes_seen at the
    // next flush.
    const unsigned seen = resizes.load();
    if (rows == s.rows && cols == s.cols && seen == s.resizes_seen) return;
    if (rows != LINES || cols != COLS) resize_term(rows, cols);
    s.rows = rows;
    s.cols = cols;
    s.resizes_seen = seen;
    s.shadow.invalidate();
    s.notice_shown = false;
    werase(stdscr);
    // Makes the next doupdate clear the terminal and send everything, as ncurses' record of what
    // is shown no longer holds.
    clearok(curscr, TRUE);
}

// The text in lines of at most width characters, broken at blanks where
// there are any.
std::vector<std::string> wrapped(std::string_view text, size_t width) {
    // Width must be at least 1, since a cut of 0 would never shorten the text. With width 4, "ab
    // cdef" breaks at the blank into ab and cdef, and "abcdef" into abcd and ef.
    std::vector<std::string> lines;
    while (!text.empty()) {
        size_t cut = text.size();
        if (cut > width) {
            const size_t blank = text.rfind(' ', width);
            cut = blank == std::string_view::npos || blank == 0 ? width : blank;
        }
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

void show_size_notice(ScreenState& s) {
    if (s.notice_shown) return;
    const std::string notice = "KOZ needs a terminal of 80 x 25 or more; this one is " + std::to_string(s.cols) +
                               " x " + std::to_string(s.rows) + ".  Please enlarge it.";
    werase(stdscr);
    const std::vector<std::string> lines = wrapped(notice, static_cast<size_t>(std::max(s.cols, 1)));
    for (size_t row = 0; row < lines.size() && static_cast<int>(row) < s.rows; ++row) {
        mvwaddnstr(stdscr, static_cast<int>(row), 0, lines[row].c_str(), s.cols);
    }
    set_cursor_mode(s, 0);
    s.notice_shown = true;
    wnoutrefresh(stdscr);
    doupdate();
}

// The terminal hung up, or can no longer be read: a wait that ended at
// once, not for its time.
bool terminal_gone() {
    pollfd watch{runtime().tty_fd, POLLIN, 0};
    return poll(&watch, 1, 0) == 1 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// What is left of a wait of timeout_ms begun at start_ns (-1: no end).
int time_left_ms(int64_t start_ns, int timeout_ms) {
    if (timeout_ms < 0) return -1;
    const int64_t waited_ms = (monotonic_ns() - start_ns) / ns_per_ms;
    return static_cast<int>(std::max<int64_t>(0, timeout_ms - waited_ms));
}

}  // namespace

bool screen_start() {
    Runtime& rt = runtime();
    if (rt.screen_active) return true;
    if (rt.headless || rt.tty_fd < 0 || !tty().open || !terminfo::known(tty().term_name.c_str())) return false;
    ScreenState& s = state();
    if (!open_streams(s, rt.tty_fd)) return false;
    s.screen = newterm(tty().term_name.c_str(), s.output, s.input);
    if (s.screen == nullptr) {
        close_streams(s);
        terminfo::select();
        return false;
    }
    set_term(s.screen);
    s.keys = prepare_curses_input();
    count_resizes();
    start_colours(s);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    s.rows = s.cols = 0;
    s.cursor_mode = -1;
    s.owner = std::this_thread::get_id();
    rt.screen_active = true;
    video_shown = screen_flush_if_due;
    note_screen_active(true);
    screen_flush();
    return true;
}

void screen_stop() {
    Runtime& rt = runtime();
    if (!rt.screen_active) return;
    ScreenState& s = state();
    endwin();
    delscreen(s.screen);
    s.screen = nullptr;
    close_streams(s);
    terminfo::select();
    tcsetattr(rt.tty_fd, TCSANOW, &tty().saved);
    rt.screen_active = false;
    video_shown = nullptr;
    note_screen_active(false);
    forget_plain_attr();
}

void screen_flush() {
    if (!runtime().screen_active) return;
    ScreenState& s = state();
    s.last_flush_ns = monotonic_ns();
    follow_size(s);
    if (too_small(s)) {
        show_size_notice(s);
        return;
    }
    s.shadow.update(active_screen(), [&s](int row, int col, uint8_t character, uint8_t attribute) {
        draw_cell(s, row, col, character, attribute);
    });
    place_cursor(s);
    wnoutrefresh(stdscr);
    doupdate();
}

// Nothing is scheduled when it is too early: 30 ms after a flush a change stays undrawn until a
// later call or flush, and from 50 ms on the call draws.
void screen_flush_if_due() {
    if (!runtime().screen_active) return;
    ScreenState& s = state();
    // The thread first: no clock read for each cell where this thread draws nothing.
    if (std::this_thread::get_id() != s.owner || monotonic_ns() - s.last_flush_ns < flush_interval_ns) return;
    screen_flush();
}

bool screen_read_key(int timeout_ms, uint16_t* key_word) {
    if (!runtime().screen_active) return false;
    ScreenState& s = state();
    const int64_t start = monotonic_ns();
    for (;;) {
        const int wait = time_left_ms(start, timeout_ms);
        const bool polled = !tty().controlling && (wait < 0 || wait > size_poll_ms);
        const KeyEvent event = read_curses_key(polled ? size_poll_ms : wait, s.keys);
        switch (event.kind) {
        case KeyEventKind::nothing:
            if (!polled || terminal_gone()) return false;
            screen_flush();  // follows a change of size
            break;
        case KeyEventKind::interrupted: break;
        case KeyEventKind::resize: screen_flush(); break;
        case KeyEventKind::dropped: break;
        case KeyEventKind::key:
            // A size only polled may be out of date: the terminal may have grown.
            if (too_small(s) && !tty().controlling) screen_flush();
            if (too_small(s)) break;  // the user cannot see what it would do
            *key_word = event.word;
            return true;
        }
        if (wait == 0) return false;
    }
}

}  // namespace plat
