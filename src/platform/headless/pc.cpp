// The harness's keyboard, speaker and timer: keys scripted, test code run
// at the keyboard, tones read back, ticks fired on demand.
#include <functional>
#include <utility>

#include "platform/headless.h"
#include "platform/pc/pc_state.h"
#include "platform/runtime/seams.h"

namespace {

struct BeforeKey {
    std::function<void(bool is_poll)> hook;
    uint64_t installed = 0;
};

BeforeKey& before_key() {
    static BeforeKey state;
    return state;
}

// The hook is taken out while it runs, so that it may replace or remove
// itself, and keyboard calls it makes do not call it again; it goes back
// unless it was replaced.
void run_before_key(bool is_poll) {
    BeforeKey& b = before_key();
    if (!b.hook) return;
    std::function<void(bool)> hook = std::move(b.hook);
    b.hook = nullptr;
    const uint64_t installed = b.installed;
    hook(is_poll);
    if (b.installed == installed) b.hook = std::move(hook);
}

}  // namespace

void headless_push_key(uint16_t key_word) { plat::keyboard_push(key_word); }

void headless_push_keys(std::initializer_list<uint16_t> key_words) {
    for (uint16_t word : key_words) plat::keyboard_push(word);
}

int headless_keys_left() { return plat::keyboard_buffered(); }

void headless_before_key(std::function<void(bool is_poll)> hook) {
    BeforeKey& b = before_key();
    b.hook = std::move(hook);
    b.installed += 1;
    plat::seams().before_key = b.hook ? run_before_key : nullptr;
}

std::vector<ToneRecord> headless_tones() {
    std::vector<ToneRecord> tones;
    for (const plat::Tone& tone : plat::recorded_tones()) tones.push_back({tone.frequency, tone.seconds});
    return tones;
}

void headless_fire_ticks(int count) { plat::fire_ticks(count); }

void headless_instant_delays(bool on) { plat::make_delays_instant(on); }
