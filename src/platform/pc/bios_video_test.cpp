/*
 * Drives the BIOS video and equipment calls as a program would, loading registers and checking
 * what comes back. bios_video answers in the register block it is given, so input and result share
 * one object. The monochrome flag lives in the shared runtime state and the cursor in the video
 * state, and both carry over from call to call; the tests therefore set the flag or reset the
 * video state before relying on it.
 */
#include <array>

#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/runtime/runtime.h"
#include "platform/video/video_state.h"

namespace {

// One request with the registers expected afterwards for each display kind; an unsupported request
// expects its input back unchanged.
struct Call {
    const char* what;
    BiosRegs in;
    BiosRegs out_colour;
    BiosRegs out_mono;
};

// ax, bx, cx, dx
std::array<uint16_t, 4> words(const BiosRegs& r) { return {r.ax, r.bx, r.cx, r.dx}; }

// The questions that tell the adapter's kind, answered as a VGA with a
// colour or a monochrome display.
TEST(BiosVideo, AdapterQuestions) {
    // clang-format off
    const Call calls[] = {
        {"display combination code", {0x1A00, 0x1234, 0x5555, 0x6666},
         {0x1A1A, 0x0008, 0x5555, 0x6666}, {0x1A1A, 0x0007, 0x5555, 0x6666}},
        {"EGA information", {0x1200, 0x0010, 0x5555, 0x6666},
         {0x1200, 0x0003, 0x0009, 0x6666}, {0x1200, 0x0103, 0x0009, 0x6666}},
        {"set display combination: unsupported", {0x1A01, 0x0010, 0x1111, 0x2222},
         {0x1A01, 0x0010, 0x1111, 0x2222}, {0x1A01, 0x0010, 0x1111, 0x2222}},
        {"other EGA subfunction: unsupported", {0x1200, 0x0020, 0x1111, 0x2222},
         {0x1200, 0x0020, 0x1111, 0x2222}, {0x1200, 0x0020, 0x1111, 0x2222}},
        {"set video mode: unsupported", {0x0003, 0x0000, 0x1111, 0x2222},
         {0x0003, 0x0000, 0x1111, 0x2222}, {0x0003, 0x0000, 0x1111, 0x2222}},
    };
    // clang-format on
    for (bool mono : {false, true}) {
        plat::runtime().mono = mono;
        for (const Call& call : calls) {
            // A fresh copy for each call, since the answer overwrites it.
            BiosRegs regs = call.in;
            bios_video(regs);
            // All four registers are compared, so a call that disturbs CX or DX, filled with
            // marker values, fails too.
            EXPECT_EQ(words(regs), words(mono ? call.out_mono : call.out_colour))
                << call.what << (mono ? ", mono" : ", colour");
        }
    }
}

TEST(BiosVideo, CursorShapeAndPositionRoundTrip) {
    plat::video_reset();
    BiosRegs shape{0x0100, 0, 0x2007, 0};  // start line 0x20: hidden
    bios_video(shape);
    EXPECT_FALSE(plat::cursor_visible());
    BiosRegs position{0x0200, 0, 0, 0x1842};  // row 24, column 66
    bios_video(position);
    EXPECT_EQ(plat::cursor().row, 24);
    EXPECT_EQ(plat::cursor().col, 66);

    // CX and DX start at zero, so the values read back can only come from the stored cursor,
    // hidden bit included.
    BiosRegs read{0x0300, 0, 0, 0};
    bios_video(read);
    EXPECT_EQ(read.dx, 0x1842);
    EXPECT_EQ(read.cx, 0x2007);

    BiosRegs show{0x0100, 0, 0x0607, 0};
    bios_video(show);
    EXPECT_TRUE(plat::cursor_visible());
}

// The mask keeps bits 4 and 5, because the word also carries the coprocessor bit: 0x0032 & 0x0030
// is 0x0030.
TEST(BiosEquipment, VideoModeBits) {
    plat::runtime().mono = true;
    EXPECT_EQ(bios_equipment() & 0x0030, 0x0030) << "80 x 25 monochrome";
    plat::runtime().mono = false;
    EXPECT_EQ(bios_equipment() & 0x0030, 0x0020) << "80 x 25 colour";
}

}  // namespace
