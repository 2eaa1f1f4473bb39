// The error tone, the timer-tick counter and the display adapter's class.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/dos.h"

extern int16_t need_calibration;           // cleared by the first audible tone
extern InterruptHandler old_tick_vector;   // the tick handler before ours
extern std::atomic<uint16_t> calib_ticks;  // ticks counted for the tone's timing
extern std::atomic<int32_t> tick_count;    // ticks since the last reset (progress display)

// 1 monochrome, 2 colour without EGA functions, 3 EGA, 4 VGA class: 0
// until detect_adapter_type (tests set it through ui/tone_writes.h).
extern const int16_t& adapter_type;

// Sounds frequency Hz for about 5 ms; below 50 Hz nothing happens.  The
// first audible tone hooks the timer tick.
void tone(uint16_t frequency);
// The tone of a refused key or answer, and of the message box.
constexpr uint16_t ERROR_TONE_HZ = 2000;
void error_beep();
void tick_handler();
void restore_tick_vector();
int16_t detect_adapter();
void detect_adapter_type();
