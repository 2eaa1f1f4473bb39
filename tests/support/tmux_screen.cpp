/*
 * Runs a program in a tmux server of its own and lets a test type keys, read the screen and wait
 * for what should come. Each action is a separate tmux command sent over a private socket, and the
 * screen is captured afresh at every look. Waiting for a key does not go by the picture: /proc
 * tells whether the program is blocked on input, and the terminal whether typed bytes are still
 * unread. The exit status comes through a file that the pane's shell writes.
 */
#include "support/tmux_screen.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/process.h"
#include "support/test_time.h"

namespace {

// The process id keeps test processes running side by side apart, the counter the screens within
// one: process 4711 gets "koz-e2e-4711-0", then "koz-e2e-4711-1". The config and status files take
// their names from it too.
std::string unique_socket_name() {
    static std::atomic<int> counter{0};
    return "koz-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

std::string write_config(const std::string& socket, const std::string& term) {
    std::string path = "/tmp/" + socket + ".conf";
    std::ofstream conf(path);
    // remain-on-exit keeps the pane after its command ends, so it can still be captured. With
    // escape-time 0 a lone Esc is passed on at once instead of being held back as the possible
    // start of a sequence.
    conf << "set -g status off\n"
         << "set -g remain-on-exit on\n"
         << "set -g remain-on-exit-format \"\"\n"  // keeps the last screen readable
         << "set -g default-terminal \"" << term << "\"\n"
         << "set -g escape-time 0\n"
         << "set -g history-limit 100\n";
    return path;
}

// Counts characters, not bytes, so that a row of line-drawing characters is not taken for a wider
// one.
size_t utf8_count(const std::string& text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += utf8_length(static_cast<unsigned char>(text[i]))) ++count;
    return count;
}

// Applies one SGR sequence's parameters to the current cell style.
void apply_sgr(const std::vector<int>& params, ScreenCell& style) {
    // "ESC[m" has no parameters and means the same as "ESC[0m".
    if (params.empty()) {
        style = ScreenCell{};
        return;
    }
    // Parameters apply from left to right: "0;1;33;44" resets the style, then sets bold,
    // foreground 3 and background 4. The bright ranges continue the numbering at 8, so 97 gives
    // foreground 15.
    for (size_t i = 0; i < params.size(); ++i) {
        int p = params[i];
        if (p == 0) style = ScreenCell{};
        else if (p == 1) style.bold = true;
        else if (p == 4) style.underline = true;
        else if (p == 5) style.blink = true;
        else if (p == 7) style.reverse = true;
        else if (p == 22) style.bold = false;
        else if (p == 24) style.underline = false;
        else if (p == 25) style.blink = false;
        else if (p == 27) style.reverse = false;
        else if (p >= 30 && p <= 37) style.fg = p - 30;
        else if (p == 39) style.fg = -1;
        else if (p >= 40 && p <= 47) style.bg = p - 40;
        else if (p == 49) style.bg = -1;
        else if (p >= 90 && p <= 97) style.fg = p - 90 + 8;
        else if (p >= 100 && p <= 107) style.bg = p - 100 + 8;
        else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
            (p == 38 ? style.fg : style.bg) = params[i + 2];
            // Steps over the "5" and the colour number, which would otherwise be read as styles of
            // their own: in "38;5;7" the 5 would mean blink and the 7 reverse.
            i += 2;
        } else if ((p == 38 || p == 48) && i + 4 < params.size() && params[i + 1] == 2) {
            i += 4;  // true colour: not used by our programs
        }
    }
}

// tmux writes a style only where it changes, so it carries over from one
// line to the next.
std::vector<ScreenCell> parse_styled_line(const std::string& text, ScreenCell& style) {
    std::vector<ScreenCell> cells;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
            // The sequence runs up to its final byte, 0x40 to 0x7E. One that ends in something
            // other than "m" is skipped without touching the style, and one cut off by the line's
            // end finishes the loop.
            size_t end = i + 2;
            while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
            if (end < text.size() && text[end] == 'm') {
                std::vector<int> params;
                std::stringstream fields(text.substr(i + 2, end - i - 2));
                std::string field;
                while (std::getline(fields, field, ';')) params.push_back(field.empty() ? 0 : std::stoi(field));
                apply_sgr(params, style);
            }
            i = end + 1;
            continue;
        }
        size_t length = utf8_length(static_cast<unsigned char>(text[i]));
        ScreenCell cell = style;
        cell.ch = text.substr(i, length);
        cells.push_back(cell);
        i += length;
    }
    return cells;
}

// The program the pane's shell started: its first child.
int program_pid(int shell_pid) {
    // The kernel lists the child process ids separated by blanks. The result is -1 when the shell
    // has no child, either before the program starts or after it has ended.
    std::ifstream children("/proc/" + std::to_string(shell_pid) + "/task/" + std::to_string(shell_pid) + "/children");
    int child = -1;
    return children >> child ? child : -1;
}

// The first line of a /proc file, or "".
std::string proc_line(int pid, const std::string& name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::string line;
    std::getline(file, line);
    return line;
}

// The system call /proc shows a process in, by name where it is one a
// program waits in most.
std::string system_call_named(const std::string& line) {
#if defined(__x86_64__)
    // clang-format off
    static const std::map<std::string, std::string> names = {
        {"0", "read"}, {"1", "write"}, {"7", "poll"}, {"23", "select"}, {"61", "wait4"},
        {"202", "futex"}, {"230", "clock_nanosleep"}, {"270", "pselect6"}, {"271", "ppoll"}};
    // clang-format on
    const std::string number = line.substr(0, line.find(' '));
    // Only the number is replaced and the arguments stay: "7 0x7ffc10 0x1" becomes "poll 0x7ffc10
    // 0x1".
    const auto named = names.find(number);
    if (named != names.end()) return named->second + line.substr(number.size());
#endif
    return line;
}

// What each process under the pane's shell is doing, one line each: its
// state and the system call it waits in, for a failure's message.
std::string programs_below(int pid, int depth = 0) {
    std::string text;
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (int child = 0; children >> child;) {
        const std::string stat = proc_line(child, "stat");
        // The name stands in parentheses and may itself hold blanks or brackets, so the last ")"
        // is the one to count from: in "812 (a) b) S 1" the state is the "S" two places after it.
        const size_t state_at = stat.rfind(')');
        text += std::string(2 * depth + 2, ' ') + "process " + std::to_string(child) + " " + proc_line(child, "comm") +
                ": state " + (state_at != std::string::npos ? stat.substr(state_at + 2, 1) : "?") + ", waits in " +
                proc_line(child, "wchan") + ", system call " + system_call_named(proc_line(child, "syscall")) + "\n";
        // Goes at most five levels deep, depths 0 to 4.
        if (depth < 4) text += programs_below(child, depth + 1);
    }
    return text;
}

// Unknown is kept apart from no: on no the caller looks again, on unknown it stops looking and
// settles for a quiet screen.
enum class Reading { yes, no, unknown };

// The descriptor, "0x6" as /proc shows it, is a terminal.
bool reads_terminal(int pid, const std::string& fd_hex) {
    char target[64] = {};
    // stoi with base 16 accepts the "0x" prefix, while the fd directory uses decimal names: "0x1a"
    // leads to "fd/26".
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(std::stoi(fd_hex, nullptr, 16));
    // readlink writes no terminating zero, so the name is built from the returned length; a failed
    // call gives an empty name, which is no terminal.
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    const std::string name(target, length > 0 ? static_cast<size_t>(length) : 0);
    return name == "/dev/tty" || name.rfind("/dev/pts/", 0) == 0;
}

// System call numbers as /proc shows them: read, poll (with its timeout as
// the third argument), and the waits whose timeout is a pointer.
#if defined(__x86_64__)
constexpr const char* kRead = "0";
constexpr const char* kPoll = "7";
constexpr const char* kOtherWaits[] = {"271", "23", "270"};  // ppoll, select, pselect6
#elif defined(__aarch64__)
constexpr const char* kRead = "63";
constexpr const char* kPoll = "";
constexpr const char* kOtherWaits[] = {"73", "72"};  // ppoll, pselect6
#endif

// Blocked reading a terminal, or in a poll or select that waits (a zero
// timeout is the key-ready test of a busy loop, not a wait).  Unknown where
// the kernel does not show another process's system call, or its numbers
// are not known here.
Reading blocked_on_input(int pid) {
#if defined(__x86_64__) || defined(__aarch64__)
    // Cleared first so that a refusal by the kernel can be told from a process that has gone,
    // which counts as not reading.
    errno = 0;
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, arg0, arg1, arg2;
    if (!(file >> number)) return errno == EACCES || errno == EPERM ? Reading::unknown : Reading::no;
    // A process on the processor shows just "running", with no call or arguments to look at.
    if (number == "running" || !(file >> arg0 >> arg1 >> arg2)) return Reading::no;
    // A read counts only on a terminal, so waiting for a file or pipe is not taken for waiting for
    // a key. The timeout of the calls in kOtherWaits lies in the other process's memory, so these
    // count as waits whatever it is.
    bool waiting = false;
    if (number == kRead) waiting = reads_terminal(pid, arg0);
    else if (number == kPoll) waiting = arg2 != "0x0";
    else waiting = std::find(std::begin(kOtherWaits), std::end(kOtherWaits), number) != std::end(kOtherWaits);
    return waiting ? Reading::yes : Reading::no;
#else
    (void)pid;
    return Reading::unknown;
#endif
}

}  // namespace

TmuxScreen::TmuxScreen(const std::vector<std::string>& argv) : TmuxScreen(argv, Options{}) {}

TmuxScreen::TmuxScreen(const std::vector<std::string>& argv, const Options& options)
    : socket_(unique_socket_name()), rows_(options.rows), cols_(options.cols) {
    config_ = write_config(socket_, options.term);
    std::vector<std::string> args = {"new-session",        "-d", "-s", "e2e", "-x", std::to_string(cols_), "-y",
                                     std::to_string(rows_)};
    if (!options.cwd.empty()) args.insert(args.end(), {"-c", options.cwd});
    // The shell records the program's exit status in a file: tmux itself
    // now and then fails to reap a pane's process and loses it.
    status_file_ = "/tmp/" + socket_ + ".status";
    // wait_exit takes a number in this file as the program's end, so none may be left from before.
    std::remove(status_file_.c_str());
    // sh takes the word after the script as $0, here the status file, and the rest as "$@". The
    // echo that follows keeps the shell alive as the program's parent, which program_pid relies
    // on; env replaces itself with the program and adds no process in between.
    args.insert(args.end(), {"--", "sh", "-c", "\"$@\"; echo $? > \"$0\"", status_file_, "env", "LANG=C.UTF-8"});
    args.insert(args.end(), options.env.begin(), options.env.end());
    args.insert(args.end(), argv.begin(), argv.end());
    tmux(args);
}

TmuxScreen::~TmuxScreen() {
    // The server goes first, taking the pane with it, and its files after that.
    tmux({"kill-server"});
    std::remove(config_.c_str());
    std::remove(status_file_.c_str());
    std::remove(("/tmp/tmux-" + std::to_string(getuid()) + "/" + socket_).c_str());
}

std::string TmuxScreen::tmux(const std::vector<std::string>& args) {
    // The private socket keeps these commands away from a tmux the user has running. The config is
    // read when the first command starts the server.
    std::vector<std::string> command = {"tmux", "-u", "-L", socket_, "-f", config_};
    command.insert(command.end(), args.begin(), args.end());
    ProcessOptions options;
    options.detach_terminal = true;
    ProcessResult result = run_process(command, options);
    return result.out;
}

void TmuxScreen::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys", "-t", "e2e"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

// With -l the text is sent letter by letter: "Enter" types five letters here, while keys() would
// press the key.
void TmuxScreen::type(const std::string& text) { tmux({"send-keys", "-t", "e2e", "-l", text}); }

std::vector<std::string> TmuxScreen::lines() {
    // -N keeps the blanks at the ends of rows, which capture-pane otherwise drops.
    std::string text = tmux({"capture-pane", "-p", "-N", "-t", "e2e"});
    std::vector<std::string> result;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line) && static_cast<int>(result.size()) < rows_) {
        size_t count = utf8_count(line);
        // A row that shows 2 characters on an 80-column screen gets 78 blanks. With the missing
        // rows added below, callers can index every row and column of the screen.
        if (count < static_cast<size_t>(cols_)) line.append(cols_ - count, ' ');
        result.push_back(line);
    }
    while (static_cast<int>(result.size()) < rows_) result.push_back(std::string(cols_, ' '));
    return result;
}

// Captures the whole screen at each call, so two calls may see different moments; take lines()
// once to compare rows. A row outside the screen throws.
std::string TmuxScreen::line(int row) { return lines().at(row); }

std::vector<std::vector<ScreenCell>> TmuxScreen::cells() {
    std::string text = tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"});
    std::vector<std::vector<ScreenCell>> result;
    std::stringstream stream(text);
    std::string line;
    ScreenCell style;
    while (std::getline(stream, line) && static_cast<int>(result.size()) < rows_) {
        std::vector<ScreenCell> row = parse_styled_line(line, style);
        // Cells that tmux did not report become blanks in the default style, and those beyond the
        // width are cut.
        row.resize(cols_, ScreenCell{" "});
        result.push_back(row);
    }
    while (static_cast<int>(result.size()) < rows_) result.push_back(std::vector<ScreenCell>(cols_, ScreenCell{" "}));
    return result;
}

std::string TmuxScreen::dump() {
    std::string text;
    for (const std::string& row : lines()) text += "|" + row + "|\n";
    const int shell = pid();
    if (shell > 0) text += programs_below(shell);
    return text;
}

bool TmuxScreen::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // The scale is applied here, so callers pass plain times: 1000 ms with a scale of 2 waits
    // 2000. The condition is tested before the clock, so it gets at least one look even with a
    // timeout of zero.
    auto deadline = std::chrono::steady_clock::now() + test_time(timeout);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool TmuxScreen::wait_for(const std::string& text, std::chrono::milliseconds timeout) {
    return wait_until(
        [&] {
            // Looks within single rows, so a text that wraps onto the next row is not found.
            for (const std::string& row : lines()) {
                if (row.find(text) != std::string::npos) return true;
            }
            return false;
        },
        timeout);
}

bool TmuxScreen::wait_reading_keys(std::chrono::milliseconds timeout) {
    // The shell stays the same for the pane's life, so tmux is asked for it only until it has
    // answered.
    if (pane_pid_ < 0) pane_pid_ = pid();
    return wait_blocked_on_input([this] { return program_pid(pane_pid_); }, timeout);
}

// For a program whose process id the caller knows, as when it is not the shell's first child.
bool TmuxScreen::wait_reading_keys(int program_pid, std::chrono::milliseconds timeout) {
    return wait_blocked_on_input([program_pid] { return program_pid; }, timeout);
}

// The program is looked up each time: it may not have started yet.
bool TmuxScreen::wait_blocked_on_input(const std::function<int()>& program_of, std::chrono::milliseconds timeout) {
    // Twice in a row, so that a loop that only passes through a wait does
    // not count.
    int seen = 0;
    const auto give_up = std::chrono::steady_clock::now() + test_time(timeout);
    while (std::chrono::steady_clock::now() < give_up) {
        const int program = program_of();
        const Reading reading = program > 0 ? blocked_on_input(program) : Reading::no;
        if (reading == Reading::unknown) {
            wait_stable();  // the best guess left
            return true;
        }
        // A key just typed may not have woken the program yet: blocked with
        // input waiting is no wait for the next key.
        seen = reading == Reading::yes && unread_input() <= 0 ? seen + 1 : 0;
        // Two looks in a row, 10 ms apart, must agree: yes, no, yes counts 1, 0, 1 and goes on. An
        // unread count of -1, from a terminal that could not be asked, does not hold this up.
        if (seen == 2) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The key goes out only once the program waits for it, since one typed earlier could be thrown
// away as typed ahead. The condition must not hold already before the key, or the call returns
// true without having seen any effect.
bool TmuxScreen::press(const std::string& key, const std::function<bool()>& done) {
    if (!wait_reading_keys()) return false;
    keys({key});
    return wait_until(done);
}

int TmuxScreen::unread_input() {
    if (pane_tty_.empty()) {
        pane_tty_ = tmux({"display-message", "-p", "-t", "e2e", "#{pane_tty}"});
        while (!pane_tty_.empty() && pane_tty_.back() == '\n') pane_tty_.pop_back();
    }
    // O_NOCTTY keeps the pane's terminal from becoming the test's own controlling terminal.
    // Nothing is read from it, only the number of waiting bytes is asked for, so the program loses
    // no input.
    const int fd = open(pane_tty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    int waiting = 0;
    const int result = ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : -1;
    close(fd);
    return result;
}

bool TmuxScreen::wait_input_taken(std::chrono::milliseconds timeout) {
    // Unlike in wait_blocked_on_input, -1 is not enough here: a terminal that cannot be asked
    // leaves the wait to run out.
    return wait_until([&] { return unread_input() == 0; }, timeout);
}

void TmuxScreen::wait_stable(std::chrono::milliseconds quiet) {
    auto previous = lines();
    auto stable_since = std::chrono::steady_clock::now();
    // Bounds the wait for a screen that never rests, such as one with a running clock. The quiet
    // time itself is not scaled, and each change starts it again.
    auto give_up = stable_since + test_time(std::chrono::seconds(10));
    while (std::chrono::steady_clock::now() - stable_since < quiet && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        auto now = lines();
        if (now != previous) {
            previous = now;
            stable_since = std::chrono::steady_clock::now();
        }
    }
}

int TmuxScreen::wait_exit(std::chrono::milliseconds timeout) {
    int status = -1;
    wait_until(
        [&] {
            // The shell creates the file before echo fills it. An empty file yields no number and
            // leaves status at -1, so the wait goes on, and -1 is also the answer when time runs
            // out. A program ended by a signal gives 128 plus its number, 139 for signal 11.
            std::ifstream file(status_file_);
            return static_cast<bool>(file >> status);
        },
        timeout);
    return status;
}

int TmuxScreen::pid() {
    // This is the shell that tmux started; the program itself is its child.
    std::string text = tmux({"display-message", "-p", "-t", "e2e", "#{pane_pid}"});
    return text.empty() ? -1 : std::stoi(text);
}

void TmuxScreen::resize(int cols, int rows) {
    tmux({"resize-window", "-t", "e2e", "-x", std::to_string(cols), "-y", std::to_string(rows)});
    // lines() and cells() cut and fill to these, so they have to follow the pane's new size.
    cols_ = cols;
    rows_ = rows;
}

size_t utf8_length(unsigned char lead) {
    // The lead byte's high bits give the length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four. A
    // stray continuation or invalid byte counts as one, so loops that step by this always move on.
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}
