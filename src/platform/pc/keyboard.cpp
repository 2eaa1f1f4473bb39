// The BIOS keyboard (INT 16h): a buffer of key words, filled from the
// terminal, or from the test's script when there is no terminal.
#include <deque>

#include "platform/bios.h"
#include "platform/pc/pc_state.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/seams.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr int64_t poll_interval_ns = 10 * plat::ns_per_ms;
// As many keys as the PC's type-ahead buffer holds; the rest wait in the
// terminal.
constexpr size_t buffer_capacity = 15;

struct Keyboard {
    std::deque<uint16_t> buffer;  // headless: the script
    int64_t last_poll_ns = 0;
};

Keyboard& keyboard() {
    static Keyboard state;
    return state;
}

// The terminal is looked at no more than every 10 ms, so that a loop that
// asks after every file pays a clock read, no system call.
bool poll_due(Keyboard& kb) {
    const int64_t now = plat::monotonic_ns();
    if (now - kb.last_poll_ns < poll_interval_ns) return false;
    kb.last_poll_ns = now;
    return true;
}

bool read_terminal_key(int timeout_ms, uint16_t* word) {
    return plat::runtime().screen_active ? plat::screen_read_key(timeout_ms, word)
                                         : plat::tty_read_key_raw(timeout_ms, word);
}

void run_before_key(bool is_poll) {
    if (plat::seams().before_key != nullptr) plat::seams().before_key(is_poll);
}

}  // namespace

uint16_t bios_read_key() {
    run_before_key(false);
    Keyboard& kb = keyboard();
    if (!kb.buffer.empty()) {
        const uint16_t word = kb.buffer.front();
        kb.buffer.pop_front();
        return word;
    }
    plat::Runtime& rt = plat::runtime();
    if (rt.headless || rt.keys_lost) return KEYWORD_ESC;
    plat::screen_flush();
    uint16_t word = 0;
    if (read_terminal_key(-1, &word)) return word;
    // A terminal that can no longer be read gives Esc, as none at all does.
    rt.keys_lost = true;
    return KEYWORD_ESC;
}

int bios_key_ready() {
    run_before_key(true);
    Keyboard& kb = keyboard();
    const plat::Runtime& rt = plat::runtime();
    if (rt.headless) return kb.buffer.empty() ? 0 : 1;
    if (rt.screen_active) plat::screen_flush_if_due();
    if (!kb.buffer.empty()) return 1;
    if (!poll_due(kb)) return 0;
    uint16_t word = 0;
    while (kb.buffer.size() < buffer_capacity && read_terminal_key(0, &word)) kb.buffer.push_back(word);
    return kb.buffer.empty() ? 0 : 1;
}

uint16_t bios_peek_key() { return bios_key_ready() ? keyboard().buffer.front() : 0; }

namespace plat {

void keyboard_push(uint16_t key_word) { keyboard().buffer.push_back(key_word); }

int keyboard_buffered() { return static_cast<int>(keyboard().buffer.size()); }

void keyboard_reset() {
    keyboard().buffer.clear();
    keyboard().last_poll_ns = 0;
}

}  // namespace plat
