// The PC's BIOS and hardware: keyboard (INT 16h), equipment word (INT 11h),
// video services (INT 10h), the speaker behind the interval timer's channel 2
// (ports 0x42, 0x43, 0x61).  The timer tick is in dos.h (vector 0x1C).
#pragma once

#include <cstdint>

#include "platform/charset/key_words.h"

// ---- Keyboard (INT 16h) ------------------------------------------------------

// Function 00h: waits for a key and returns its key word, scan code in the
// high byte and ASCII in the low byte (0 for extended keys).  The terminal
// shows the screen before the wait.  Without a terminal, when nothing is
// queued, it returns Esc (0x011B), so an unattended run can never hang.
uint16_t bios_read_key();
// Function 01h: 1 when a key is waiting (it stays in the buffer), else 0.
int bios_key_ready();
// Function 01h's AX: the key word waiting, left in the buffer; 0 for none.
uint16_t bios_peek_key();

// ---- Equipment word (INT 11h) ------------------------------------------------

// Bits 4 and 5 both set: the initial video mode is 80 x 25 monochrome.
// That is the answer with --mono, with NO_COLOR set, or on a terminal of
// fewer than 8 colours; otherwise 80 x 25 colour (bit 5 only).
uint16_t bios_equipment();

// ---- Video services (INT 10h) ------------------------------------------------

struct BiosRegs {
    uint16_t ax, bx, cx, dx;
};
inline uint8_t reg_high(uint16_t reg) { return static_cast<uint8_t>(reg >> 8); }
inline uint8_t reg_low(uint16_t reg) { return static_cast<uint8_t>(reg & 0xFF); }
inline uint16_t reg_word(uint8_t high, uint8_t low) { return static_cast<uint16_t>((high << 8) | low); }

// Supported functions, as on a VGA (colour) or a VGA with a monochrome
// display:
//   AH=01h set cursor shape (CH start line, CL end line; start bit 5 hides it)
//   AH=02h set cursor position (DH row, DL column, 0-based)
//   AH=03h read cursor position and shape (DH, DL, CH, CL)
//   AX=1A00h read display combination code (AL=1Ah, BL active display)
//   AH=12h BL=10h EGA information (BH mono flag, BL memory, CX switches)
// Other functions leave the registers unchanged.
void bios_video(BiosRegs& regs);

// ---- Speaker and interval timer ports ----------------------------------------

// Port 0x43 takes the timer control byte (0xB6: channel 2, square wave, low
// then high byte); port 0x42 the divisor bytes; port 0x61 bits 0 and 1 gate
// the speaker.  When the gate turns on, the tone 1193180 / divisor Hz sounds:
// through the console's tone generator on a Linux virtual console, elsewhere
// as the terminal bell (at most one bell per 100 ms).
void outp(uint16_t port, uint8_t value);
uint8_t inp(uint16_t port);

// Waits the given number of milliseconds on the monotonic clock (the
// platform's stand-in for a calibrated busy loop).
void pc_delay_ms(unsigned milliseconds);
