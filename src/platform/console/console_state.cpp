/*
 * Holds the one console state that callers share, created on first use and reset by assigning
 * defaults.
 */
#include "platform/console/console_state.h"

#include "platform/runtime/runtime.h"

namespace plat {

ConsoleState& console() {
    static ConsoleState state;
    return state;
}

bool console_on_screen() { return runtime().screen_active || runtime().headless; }

void console_reset() { console() = ConsoleState{}; }

}  // namespace plat
