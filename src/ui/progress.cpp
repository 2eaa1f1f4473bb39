/*
 * Draws the bar and the time remaining of a running operation. The operation opens the window,
 * then sets the total and feeds the work done; each progress_update polls the keyboard, projects
 * the duration from the share done and the timer ticks, and redraws what changed. Opening clears
 * the totals, so they must be set after it. progress_credit touches only an atomic count, which
 * progress_update_credited carries over to the work done.
 */
#include "ui/progress.h"

#include <atomic>
#include <cstdio>

#include "core/drive_state.h"
#include "core/driver_state.h"
#include "platform/bios.h"
#include "platform/winkit.h"
#include "ui/keyboard.h"
#include "ui/main_screen.h"
#include "ui/palette.h"
#include "ui/tone.h"

namespace {

int64_t total_work = 0;
int64_t done_work = 0;
int64_t projection_ticks = 0;
int16_t cells_drawn = -1;

constexpr int64_t ticks_per_hour = 65520;
constexpr int64_t ticks_per_minute = 1092;
constexpr double ticks_per_second = 18.2;

std::atomic<int64_t> credited{0};

void show_time(const char* text) { win_puts_at(progress_window, 2, 29, SLOT_TIME_REMAINING, text); }

// The time field as last drawn, as seconds or -1 for "--:--:--": the
// field is drawn again only when it would show something else, since
// progress_update runs for every file.
int64_t shown_seconds = -2;

void show_seconds(int64_t seconds) {
    if (seconds == shown_seconds) return;
    shown_seconds = seconds;
    if (seconds < 0) {
        show_time("--:--:--");
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    show_time(text);
}

// A key typed during processing never becomes a command: Esc aborts (and
// drops the scripted keys), anything else beeps.
void poll_keyboard() {
    if (!key_waiting()) return;
    if (read_key_code(bios_read_key()) == READ_KEY_ESC) {
        request_abort();
        clear_key_queue();
    } else {
        error_beep();
    }
}

void show_time_remaining() {
    int64_t ticks = tick_count.load(std::memory_order_relaxed);
    auto projection = static_cast<int64_t>(static_cast<double>(work_total) / static_cast<double>(work_done) *
                                           static_cast<double>(ticks));
    // The first projection is taken as it is; later ones count a quarter against three quarters of
    // the one before, which damps jumps: a raw 800 after 400 gives 200 + 300 = 500.
    if (projection_ticks != 0) projection = projection / 4 + (projection_ticks * 3) / 4;
    projection_ticks = projection;
    int64_t remaining = projection - ticks;
    // 4000 ticks left are 3 minutes (3276) and 724 more, or 39 seconds, the fraction dropped.
    int64_t hours = remaining / ticks_per_hour;
    remaining %= ticks_per_hour;
    int64_t minutes = remaining / ticks_per_minute;
    remaining %= ticks_per_minute;
    auto seconds = static_cast<int64_t>(static_cast<double>(remaining) / ticks_per_second);
    // A part below 0 means the projection fell behind the time spent.
    auto out_of_range = [](int64_t part) { return part < 0 || part > 59; };
    // 60 hours or more also give dashes. Less than a second behind is cut to 0 and still shows
    // 00:00:00.
    if (out_of_range(hours) || out_of_range(minutes) || out_of_range(seconds)) {
        show_seconds(-1);
        return;
    }
    show_seconds((hours * 60 + minutes) * 60 + seconds);
}

// Cells that a shorter bar no longer covers keep what was drawn before.
void draw_bar() {
    // The added cell shows the bar's end mark even with no work done; at the full total it makes
    // 51, hence the cap. The caller has ruled out a total of 0.
    int64_t cells = work_done * PROGRESS_BAR_CELLS / work_total + 1;
    if (cells > PROGRESS_BAR_CELLS) cells = PROGRESS_BAR_CELLS;
    if (cells == bar_length) return;
    for (int col = 0; col < cells - 1; ++col) win_putc_at(progress_window, 0, col, SLOT_PROGRESS_BAR, 0xC4);
    win_putc_at(progress_window, 0, static_cast<int>(cells) - 1, SLOT_PROGRESS_BAR, 0xB4);
    cells_drawn = static_cast<int16_t>(cells);
}

}  // namespace

const int64_t& work_total = total_work;
const int64_t& work_done = done_work;
const int64_t& projected_ticks = projection_ticks;
const int16_t& bar_length = cells_drawn;

void set_work_total(int64_t total) { total_work = total; }
void add_work_total(int64_t more) { total_work += more; }
void set_work_done(int64_t done) { done_work = done; }
void add_work_done(int64_t more) { done_work += more; }

void progress_open() {
    for (int col = 0; col < PROGRESS_BAR_CELLS; ++col) win_putc_at(progress_window, 0, col, SLOT_PROGRESS, 0xFA);
    // Drawn directly, since show_seconds would skip the dashes if the last operation ended on
    // them.
    show_time("--:--:--");
    shown_seconds = -1;
    win_printf_at(progress_window, 1, 12, SLOT_PROGRESS, "%25s", "");
    win_show(progress_window, 1, 0);
    done_work = 0;
    total_work = 0;
    cells_drawn = -1;
    projection_ticks = 0;
    credited = 0;
    tick_count.store(0, std::memory_order_relaxed);
}

void progress_update() {
    if (work_total == 0 || abort_requested) return;
    poll_keyboard();
    if (work_done > 0) show_time_remaining();
    draw_bar();
}

void progress_credit(int64_t work) { credited.fetch_add(work, std::memory_order_relaxed); }

void progress_update_credited() {
    // Replaces the work done, so figures given through set_work_done or add_work_done are lost.
    done_work = credited.load(std::memory_order_relaxed);
    progress_update();
}

int64_t reading_work(int64_t size) {
    const int64_t cluster = cluster_bytes > 0 ? cluster_bytes : 1;  // a drive that gave no figures
    // Rounds up to whole clusters: 5000 bytes at 4096 a cluster are 9095 / 4096 = 2.
    return (size + cluster - 1) / cluster;
}
