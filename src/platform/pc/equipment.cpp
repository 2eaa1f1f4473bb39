// The BIOS equipment word (INT 11h).
#include "platform/bios.h"
#include "platform/runtime/runtime.h"

namespace {

constexpr uint16_t maths_coprocessor = 0x0002;  // true of every machine this runs on
constexpr uint16_t video_colour_80x25 = 0x0020;
constexpr uint16_t video_mono_80x25 = 0x0030;

}  // namespace

uint16_t bios_equipment() { return maths_coprocessor | (plat::runtime().mono ? video_mono_80x25 : video_colour_80x25); }
