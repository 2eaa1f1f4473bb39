// The video BIOS (INT 10h) functions the program calls: cursor shape and
// position, and the two questions that tell the adapter's kind.
#include "platform/bios.h"
#include "platform/runtime/runtime.h"
#include "platform/video/video_state.h"

namespace {

constexpr uint8_t display_vga_colour = 0x08;
constexpr uint8_t display_vga_mono = 0x07;

void set_cursor_shape(const BiosRegs& regs) {
    plat::cursor().start_line = reg_high(regs.cx);
    plat::cursor().end_line = reg_low(regs.cx);
}

void set_cursor_position(const BiosRegs& regs) {
    plat::cursor().row = reg_high(regs.dx);
    plat::cursor().col = reg_low(regs.dx);
}

void read_cursor(BiosRegs& regs) {
    const plat::CursorState& c = plat::cursor();
    regs.dx = reg_word(static_cast<uint8_t>(c.row), static_cast<uint8_t>(c.col));
    regs.cx = reg_word(c.start_line, c.end_line);
}

void display_combination(BiosRegs& regs, bool mono) {
    regs.ax = reg_word(reg_high(regs.ax), 0x1A);  // the function exists
    regs.bx = reg_word(0, mono ? display_vga_mono : display_vga_colour);
}

void ega_information(BiosRegs& regs, bool mono) {
    regs.bx = reg_word(mono ? 1 : 0, 3);  // BH: mono display; BL: 256 KB
    regs.cx = 0x0009;                     // feature bits 0, switches 9
}

}  // namespace

void bios_video(BiosRegs& regs) {
    const bool mono = plat::runtime().mono;
    switch (reg_high(regs.ax)) {
    case 0x01: set_cursor_shape(regs); break;
    case 0x02: set_cursor_position(regs); break;
    case 0x03: read_cursor(regs); break;
    case 0x1A:
        if (reg_low(regs.ax) == 0x00) display_combination(regs, mono);
        break;
    case 0x12:
        if (reg_low(regs.bx) == 0x10) ega_information(regs, mono);
        break;
    default: break;
    }
}
