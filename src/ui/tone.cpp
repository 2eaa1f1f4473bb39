/*
 * Sounds short tones on the PC speaker, counts timer ticks and finds the display adapter type. The
 * first audible tone installs tick_handler, which passes each tick on to the former handler before
 * adding to the counters; the former vector is put back at exit.
 */
#include "ui/tone.h"

#include "platform/bios.h"
#include "ui/tone_writes.h"

int16_t need_calibration = 1;
InterruptHandler old_tick_vector = nullptr;
std::atomic<uint16_t> calib_ticks{0};
std::atomic<int32_t> tick_count{0};

namespace writable {

int16_t adapter_type = 0;

}  // namespace writable

const int16_t& adapter_type = writable::adapter_type;

namespace {

constexpr uint32_t timer_clock_hz = 1193180;
constexpr unsigned tone_ms = 5;

// The first audible tone takes over the timer tick.  The tone's length is
// kept by the platform's monotonic clock, so no calibrating busy loop runs.
void hook_timer_tick() {
    need_calibration = 0;
    // Saved before tick_handler is installed, or the handler would end up calling itself.
    old_tick_vector = dos_get_vector(TIMER_TICK_VECTOR);
    dos_set_vector(TIMER_TICK_VECTOR, tick_handler);
    dos_atexit(restore_tick_vector);
}

}  // namespace

void tone(uint16_t frequency) {
    if (frequency < 50) return;
    // From 50 Hz up the divisor fits 16 bits; 2000 Hz gives 596, sent as 0x54 then 0x02.
    uint16_t divisor = static_cast<uint16_t>(timer_clock_hz / frequency);
    if (need_calibration) hook_timer_tick();
    outp(0x43, 0xB6);
    outp(0x42, static_cast<uint8_t>(divisor & 0xFF));
    outp(0x42, static_cast<uint8_t>(divisor >> 8));
    outp(0x61, static_cast<uint8_t>(inp(0x61) | 0x03));
    pc_delay_ms(tone_ms);
    outp(0x61, static_cast<uint8_t>(inp(0x61) & ~0x03));
}

void error_beep() { tone(ERROR_TONE_HZ); }

void tick_handler() {
    if (old_tick_vector != nullptr) old_tick_vector();
    calib_ticks.fetch_add(1, std::memory_order_relaxed);
    tick_count.fetch_add(1, std::memory_order_relaxed);
}

void restore_tick_vector() {
    if (old_tick_vector != nullptr) dos_set_vector(TIMER_TICK_VECTOR, old_tick_vector);
}

int16_t detect_adapter() {
    if ((bios_equipment() & 0x30) == 0x30) return 1;
    BiosRegs regs{0x1A00, 0, 0, 0};
    bios_video(regs);
    if (reg_low(regs.ax) == 0x1A) return 4;
    regs = BiosRegs{0x1200, 0x0010, 0, 0};
    bios_video(regs);
    // The call went in with 0x10 in the low byte of bx; finding it unchanged selects type 2.
    return reg_low(regs.bx) == 0x10 ? 2 : 3;
}

void detect_adapter_type() { writable::adapter_type = detect_adapter(); }
