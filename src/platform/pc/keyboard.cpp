// The BIOS keyboard (INT 16h): a buffer of key words, filled from the
// terminal, or from the test's script when there is no terminal.
#include <deque>
#include <functional>
#include <utility>

#include "platform/bios.h"
#include "platform/headless.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr int64_t poll_interval_ns = 10 * plat::ns_per_ms;
// As many keys as the PC's type-ahead buffer holds; the rest wait in the
// terminal.
constexpr size_t buffer_capacity = 15;

struct Keyboard {
    std::deque<uint16_t> buffer;  // headless: the script
    int64_t last_poll_ns = 0;
    std::function<void(bool is_poll)> before_key;  // headless_before_key
    uint64_t hooks_installed = 0;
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

// The hook is taken out while it runs, so that it may replace or remove
// itself, and keyboard calls it makes do not call it again; it goes back
// unless it was replaced.
void run_before_key(Keyboard& kb, bool is_poll) {
    if (!kb.before_key) return;
    std::function<void(bool)> hook = std::move(kb.before_key);
    kb.before_key = nullptr;
    const uint64_t installed = kb.hooks_installed;
    hook(is_poll);
    if (kb.hooks_installed == installed) kb.before_key = std::move(hook);
}

}  // namespace

uint16_t bios_read_key() {
    Keyboard& kb = keyboard();
    run_before_key(kb, false);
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
    Keyboard& kb = keyboard();
    run_before_key(kb, true);
    const plat::Runtime& rt = plat::runtime();
    if (rt.headless) return kb.buffer.empty() ? 0 : 1;
    if (rt.screen_active) plat::screen_flush_if_due();
    if (!kb.buffer.empty()) return 1;
    if (!poll_due(kb)) return 0;
    uint16_t word = 0;
    while (kb.buffer.size() < buffer_capacity && read_terminal_key(0, &word)) kb.buffer.push_back(word);
    return kb.buffer.empty() ? 0 : 1;
}

void headless_push_key(uint16_t key_word) { keyboard().buffer.push_back(key_word); }

void headless_push_keys(std::initializer_list<uint16_t> key_words) {
    for (uint16_t word : key_words) headless_push_key(word);
}

int headless_keys_left() { return static_cast<int>(keyboard().buffer.size()); }

void headless_before_key(std::function<void(bool is_poll)> hook) {
    keyboard().before_key = std::move(hook);
    keyboard().hooks_installed += 1;
}

namespace plat {

void keyboard_reset() {
    keyboard().buffer.clear();
    keyboard().last_poll_ns = 0;
    keyboard().before_key = nullptr;
}

}  // namespace plat
