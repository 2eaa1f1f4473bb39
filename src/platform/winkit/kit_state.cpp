/*
 * Keeps the one shared Kit record and turns the handles and slot arguments of the public calls
 * into windows and palette slots.
 */
#include "platform/winkit/kit_state.h"

#include "platform/runtime/runtime.h"

namespace plat {

Kit& kit() {
    static Kit state;
    return state;
}

Window* find_window(int handle) {
    Kit& k = kit();
    if (handle < 1 || handle > static_cast<int>(k.windows.size())) return nullptr;
    return &k.windows[static_cast<size_t>(handle - 1)];
}

int check_window(int handle, Window** window) {
    if (!kit().started) return WIN_ERR_STATE;
    *window = find_window(handle);
    return *window ? 0 : WIN_ERR_HANDLE;
}

int resolve_slot(const Window* window, int slot) {
    if (slot == WIN_SLOT_OWN && window) return window->slot;
    if (slot == 0) return kit().default_slot;
    if (slot >= 1 && slot <= WIN_PALETTE_SLOTS) return slot;
    return 0;
}

// The palette is refilled after the assignment, because a fresh Kit holds zeros there rather than
// the default attributes.
void winkit_reset() {
    Kit& k = kit();
    k = Kit{};
    reset_palette();
    runtime().screen_active = false;
}

}  // namespace plat
