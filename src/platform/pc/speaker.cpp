// The PC speaker behind channel 2 of the interval timer (ports 0x42, 0x43)
// and the speaker gate (port 0x61).  A tone starts when both gate bits turn
// on: on a Linux virtual console the console's tone generator plays the
// programmed divisor; elsewhere the terminal bell stands in for it.
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/bios.h"
#include "platform/pc/pc_state.h"
#include "platform/pc/tone_frequency.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr uint16_t timer_channel2_port = 0x42;
constexpr uint16_t timer_control_port = 0x43;
constexpr uint16_t speaker_gate_port = 0x61;
constexpr uint8_t gate_bits = 0x03;  // timer gate and speaker data
constexpr double bell_interval_s = 0.1;

// How channel 2 takes its count: the control byte's bits 4-5.
enum class CountAccess { low_only = 1, high_only = 2, low_then_high = 3 };

struct Speaker {
    uint8_t gate = 0;  // last value written to port 0x61
    uint16_t divisor = 0;
    CountAccess access = CountAccess::low_then_high;
    bool high_byte_next = false;
    int64_t epoch_ns = 0;
    std::vector<plat::Tone> tones;
    bool console_tone_failed = false;  // not a virtual console: use the bell
    bool console_tone_on = false;
    double last_bell = -1.0;
    bool instant_delays = false;  // make_delays_instant
};

Speaker& speaker() {
    static Speaker state;
    return state;
}

double seconds_since(int64_t epoch_ns) { return static_cast<double>(plat::monotonic_ns() - epoch_ns) / 1e9; }

void control_byte(Speaker& s, uint8_t value) {
    if ((value >> 6) != 2) return;  // channels 0 and 1 drive no speaker
    const int access = (value >> 4) & 3;
    if (access == 0) return;  // a latch command: the count stays
    s.access = static_cast<CountAccess>(access);
    s.high_byte_next = s.access == CountAccess::high_only;
}

void count_byte(Speaker& s, uint8_t value) {
    if (s.high_byte_next) {
        s.divisor = static_cast<uint16_t>((s.divisor & 0x00FF) | (value << 8));
    } else {
        s.divisor = static_cast<uint16_t>((s.divisor & 0xFF00) | value);
    }
    if (s.access == CountAccess::low_then_high) s.high_byte_next = !s.high_byte_next;
}

void sound(Speaker& s) {
    const plat::Runtime& rt = plat::runtime();
    if (rt.headless || rt.tty_fd < 0) return;
    if (!s.console_tone_failed) {
        if (ioctl(rt.tty_fd, KIOCSOUND, static_cast<unsigned long>(s.divisor)) == 0) {
            s.console_tone_on = true;
            return;
        }
        s.console_tone_failed = true;
    }
    const double now = seconds_since(s.epoch_ns);
    if (s.last_bell >= 0 && now - s.last_bell < bell_interval_s) return;
    s.last_bell = now;
    plat::terminal_bell();
}

void silence(Speaker& s) {
    if (!s.console_tone_on) return;
    ioctl(plat::runtime().tty_fd, KIOCSOUND, 0UL);
    s.console_tone_on = false;
}

void gate_byte(Speaker& s, uint8_t value) {
    const bool was_on = (s.gate & gate_bits) == gate_bits;
    const bool now_on = (value & gate_bits) == gate_bits;
    s.gate = value;
    if (now_on && !was_on) {
        s.tones.push_back({plat::tone_frequency(s.divisor), seconds_since(s.epoch_ns)});
        sound(s);
    } else if (was_on && !now_on) {
        silence(s);
    }
}

}  // namespace

void outp(uint16_t port, uint8_t value) {
    Speaker& s = speaker();
    switch (port) {
    case timer_control_port: control_byte(s, value); break;
    case timer_channel2_port: count_byte(s, value); break;
    case speaker_gate_port: gate_byte(s, value); break;
    default: break;
    }
}

uint8_t inp(uint16_t port) { return port == speaker_gate_port ? speaker().gate : 0; }

void pc_delay_ms(unsigned milliseconds) {
    if (speaker().instant_delays) return;
    plat::sleep_until(plat::monotonic_ns() + milliseconds * plat::ns_per_ms);
}

namespace plat {

void make_delays_instant(bool on) { speaker().instant_delays = on; }

std::vector<Tone> recorded_tones() { return speaker().tones; }

void speaker_reset() {
    Speaker& s = speaker();
    silence(s);
    s = Speaker{};
    s.epoch_ns = plat::monotonic_ns();
}

}  // namespace plat
