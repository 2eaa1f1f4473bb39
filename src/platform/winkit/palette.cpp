// Palette slots and the kit's defaults for blanks and for slot 0.
#include "platform/runtime/runtime.h"
#include "platform/winkit/compose.h"
#include "platform/winkit/kit_state.h"

namespace plat {

namespace {

constexpr int kBackgroundSlot = 14;  // the only slot whose default differs
constexpr uint8_t kColourBackground = 0x05;
constexpr uint8_t kMonoBackground = 0x0F;

}  // namespace

// Reads the runtime's mono flag, so the adapter must be settled before this runs. The slots count
// from 1 and the array from 0, hence slot 14 is element 13.
void reset_palette() {
    Kit& k = kit();
    k.palette.fill(0x07);
    k.palette[kBackgroundSlot - 1] = runtime().mono ? kMonoBackground : kColourBackground;
}

}  // namespace plat

int win_set_palette(int slot, int attribute) {
    plat::Kit& k = plat::kit();
    if (!k.started) return WIN_ERR_STATE;
    // The range check makes the later narrowing to a byte lossless; 256 would otherwise become 0.
    if (slot < 1 || slot > WIN_PALETTE_SLOTS || attribute < 0 || attribute > 0xFF) return WIN_ERR_ARGUMENT;
    k.palette[static_cast<size_t>(slot - 1)] = static_cast<uint8_t>(attribute);
    // Cells already on screen in this slot change colour at once, without being drawn again.
    plat::paint_slot(slot);
    return 0;
}

int win_set_default_attr(int slot) {
    plat::Kit& k = plat::kit();
    if (!k.started) return WIN_ERR_STATE;
    if (slot < 1 || slot > WIN_PALETTE_SLOTS) return WIN_ERR_ARGUMENT;
    // Used by resolve_slot whenever a drawing call passes slot 0.
    k.default_slot = static_cast<uint8_t>(slot);
    return 0;
}

int win_set_fill_char(int character) {
    plat::Kit& k = plat::kit();
    if (!k.started) return WIN_ERR_STATE;
    if (character < 0 || character > 0xFF) return WIN_ERR_ARGUMENT;
    k.fill_char = static_cast<uint8_t>(character);
    return 0;
}
