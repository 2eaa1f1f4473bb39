// The test harness: the platform without a terminal, with a scripted keyboard,
// a screen kept in memory that tests can read, a recorded speaker, timer
// ticks fired on demand, a clock that can be fixed and an exit that can be
// caught.  Used by the unit tests of every part of the program.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct HeadlessDrive {
    char letter;           // 'C' .. 'Z'
    std::string host_dir;  // an existing host directory
};

// What the disk free space reports for a drive instead of its
// filesystem's figures, in that filesystem's clusters.
struct HeadlessDiskFigures {
    char letter;
    int64_t total_bytes;
    int64_t free_bytes;
};

struct HeadlessConfig {
    std::vector<HeadlessDrive> drives;  // empty: C: is cwd (or the process's)
    std::string cwd;                    // host directory to start in; empty: the process's
    bool mono = false;                  // act as a monochrome adapter
    std::vector<HeadlessDiskFigures> disk_figures{};
    // The script stands for a person's typing: standard input is the
    // console, as on a terminal (when it runs out, reads still give Esc).
    bool console_keyboard = false;
    // A start directory that no drive holds is a drive of its own, as koz
    // makes it (the tests that leave it out start anywhere).
    bool start_directory_drive = false;
    std::vector<std::string> excludes{};  // --exclude patterns
    int64_t min_size = 0;                 // --min-size in bytes
};

// Resets every platform service to a fresh headless state with these drives:
// no terminal, video memory blank, no windows, keyboard empty, no tones, the
// timer stopped (ticks come only from headless_fire_ticks), the real clock,
// exits trapped.  Returns "" or the error message platform_start would give.
std::string headless_start(const HeadlessConfig& config);

// The same drives, but nothing the DOS calls remember: no open searches,
// no cached listings or directories, no names given.  Cheaper than a new
// start where every input of a fuzz target must begin alike.
void headless_forget_dos_caches();

// ---- Keyboard -----------------------------------------------------------------
// Key words (scan code * 256 + ASCII) that the BIOS keyboard will deliver, in
// order.  When they run out, a read gives Esc, as without a terminal.
void headless_push_key(uint16_t key_word);
void headless_push_keys(std::initializer_list<uint16_t> key_words);
int headless_keys_left();
// Test code run at the keyboard, so that a test can change the disk while
// the program runs: with is_poll true at every bios_key_ready (long
// operations poll as they go), false just before each bios_read_key (what
// the hook pushes is read at once).  The hook keeps its state from call to
// call and may replace or remove itself; keyboard calls it makes do not run
// it again.  An empty function removes it, and so does headless_start.
void headless_before_key(std::function<void(bool is_poll)> hook);

// ---- Screen ---------------------------------------------------------------------
// The screen of the adapter in use (colour or monochrome video memory).
uint8_t headless_screen_char(int row, int col);
uint8_t headless_screen_attr(int row, int col);
// The 80 characters of a row, as code page 437 bytes.
std::string headless_screen_row(int row);
// The hardware cursor: 0-based position and whether it is shown.
int headless_cursor_row();
int headless_cursor_col();
bool headless_cursor_visible();
// What the console printed as a plain terminal (before the kit started or
// after it shut down), without colours.
std::string headless_console_text();

// ---- Speaker, timer, clock ----------------------------------------------------
struct ToneRecord {
    unsigned frequency;  // Hz
    double seconds;      // monotonic time since headless_start
};
std::vector<ToneRecord> headless_tones();
// Calls the handler of vector 0x1C count times, in this thread.
void headless_fire_ticks(int count);
// While on, pc_delay_ms returns at once (tones are still recorded), so that a
// test may press a great many keys without a command.  headless_start turns
// it off.
void headless_instant_delays(bool on);
// Fixes the date and time that dos_get_date/dos_get_time report; 0 restores
// the real clock.
void headless_set_clock(std::time_t when);
// While on, the platform's clocks (the monotonic one and the wall clock)
// stand still where they were, delays end at once, and time passes only by
// headless_advance_clock, which returns once the timer thread has fired
// every tick due by then.  headless_start turns it off.
void headless_hold_clock(bool on);
void headless_advance_clock(int milliseconds);

// ---- Faults ---------------------------------------------------------------------
// While on, every write through a stream from dos_fopen fails as on a full
// disk (ENOSPC: not a critical error).  headless_start turns it off.
void headless_fail_writes(bool on);

// ---- Host list ------------------------------------------------------------------
// As --host-list FILE (or, with nul_records, --host-list0 FILE) asks: each
// list the program writes is also written to FILE (absolute), or for "-"
// kept for dos_host_list_output, which writes it to the process's standard
// output (what else is printed there stays there too).  "" for none;
// headless_start sets none.  keep_rule: as --keep=RULE.
void headless_host_list(const std::string& file, bool nul_records, const std::string& keep_rule = "");

// ---- The unattended run's answer ------------------------------------------------
// As --list-exists asks: 'A' (append), 'W' (write over), or 0 for none,
// which headless_start sets.
void headless_list_exists(char answer);

// ---- Exit -------------------------------------------------------------------------
// The lines dos_note_at_exit would write to standard error, each ended by a
// line feed.
std::string headless_exit_notes();
// dos_exit throws this instead of ending the process (after running the
// routines registered with dos_atexit).
struct HeadlessExit {
    int code;
};
