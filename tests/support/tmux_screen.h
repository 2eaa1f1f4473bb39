// Drives a real program in a real terminal: a private tmux server with one
// pane of the given size.  Keys are sent with send-keys and the screen is
// read with capture-pane, as text or with colours.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Length of the UTF-8 sequence that starts with this byte: a captured row
// is UTF-8, one sequence a cell.
size_t utf8_length(unsigned char lead);

struct ScreenCell {
    std::string ch;  // one character, UTF-8
    int fg = -1;     // colour index 0-255, -1 = the terminal's default
    int bg = -1;
    bool bold = false, underline = false, blink = false, reverse = false;
};

class TmuxScreen {
public:
    struct Options {
        int cols = 80;
        int rows = 25;
        std::string cwd;               // empty: ours
        std::vector<std::string> env;  // "NAME=value" for the program
        std::string term = "tmux-256color";
    };

    // Starts argv in a new pane (LANG=C.UTF-8 unless env says otherwise).
    explicit TmuxScreen(const std::vector<std::string>& argv);
    TmuxScreen(const std::vector<std::string>& argv, const Options& options);
    ~TmuxScreen();
    TmuxScreen(const TmuxScreen&) = delete;
    TmuxScreen& operator=(const TmuxScreen&) = delete;

    // tmux key names: "F1", "Up", "Escape", "C-PPage", "Enter", "a" ...
    void keys(const std::vector<std::string>& names);
    // Literal text, character by character.
    void type(const std::string& text);

    std::vector<std::string> lines();  // rows lines, each padded to cols characters
    std::string line(int row);
    std::vector<std::vector<ScreenCell>> cells();

    // Waits until the screen holds the text (or the predicate holds).
    bool wait_for(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until the program sits blocked reading its terminal with
    // nothing typed left unread.  Programs that drop keys typed while they
    // were busy need this before a key whose effect the previous key's
    // screen cannot tell apart from its own.
    bool wait_reading_keys(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The same for a process further down than the shell's child (a
    // program a script in the pane started).
    bool wait_reading_keys(int program_pid, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // wait_reading_keys, the key, then the predicate.
    bool press(const std::string& key, const std::function<bool()>& done);
    // Waits until the program has read every byte typed so far from its
    // terminal (a busy program looks at it as it goes).
    bool wait_input_taken(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until the screen has not changed for the quiet period.
    void wait_stable(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));

    // The program's exit: waits for it and returns its status, 128 + the
    // signal's number when a signal ended it, -1 on timeout.
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    int pid();  // of the shell the program runs under
    void resize(int cols, int rows);

    std::string dump();  // the screen as text, for failure messages

private:
    std::string tmux(const std::vector<std::string>& args);
    bool wait_blocked_on_input(const std::function<int()>& program_of, std::chrono::milliseconds timeout);
    // Bytes typed into the pane that its program has not read yet; -1 when
    // that cannot be told.
    int unread_input();
    std::string socket_;
    std::string config_;
    int rows_;
    int cols_;
    std::string status_file_;
    int pane_pid_ = -1;
    std::string pane_tty_;  // the pane's terminal, found at the first look
};
