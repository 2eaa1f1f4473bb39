// What the test harness (platform/headless/) reads and sets of the PC's
// keyboard, speaker and timer tick.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// A tone the speaker sounded.
struct Tone {
    unsigned frequency;  // Hz
    double seconds;      // monotonic time since the speaker's reset
};

void keyboard_reset();  // BIOS buffer empty
void speaker_reset();   // ports idle, tone record cleared, clock zero now
void timer_start();     // the tick thread runs (calls vector 0x1C ~18.2 times a second)
void timer_stop();      // the tick thread stops; vector 0x1C back to the BIOS's do-nothing handler

// Key words the BIOS keyboard will deliver before the terminal's, in order.
void keyboard_push(uint16_t key_word);
int keyboard_buffered();

std::vector<Tone> recorded_tones();
// While on, pc_delay_ms returns at once (tones are still recorded).
void make_delays_instant(bool on);

// Calls the handler of vector 0x1C count times, in this thread.
void fire_ticks(int count);

}  // namespace plat
