// Starting and stopping the kit, and the hardware cursor it controls.
#include <cstring>

#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"
#include "platform/winkit/kit_state.h"

namespace {

constexpr int kKeepMode = -1;
constexpr uint8_t kHiddenCursor = 0x20;

// The text modes a program may name: 80 x 25 colour (2, 3) and mono (7).
bool text_mode_known(int mode) { return mode == 2 || mode == 3 || mode == 7; }

bool arguments_valid(int video_mode, int text_mode, int max_windows, int hide_cursor) {
    return (video_mode == kKeepMode || text_mode_known(video_mode)) && text_mode_known(text_mode) && max_windows >= 1 &&
           max_windows <= plat::kMaxWindows && (hide_cursor == 0 || hide_cursor == 1);
}

}  // namespace

int win_init(int video_mode, int text_mode, int max_windows, int hide_cursor) {
    plat::Kit& k = plat::kit();
    if (k.started) return WIN_ERR_STATE;
    if (!arguments_valid(video_mode, text_mode, max_windows, hide_cursor)) return WIN_ERR_ARGUMENT;
    const bool take_screen = !plat::runtime().headless;
    if (take_screen && !plat::screen_start()) return WIN_ERR_TERMINAL;

    k = plat::Kit{};
    k.started = true;
    k.took_screen = take_screen;
    k.max_windows = max_windows;
    plat::reset_palette();
    std::memcpy(k.desktop.data(), plat::active_screen(), SCREEN_BYTES);
    k.cursor_at_start = plat::cursor();
    if (hide_cursor) plat::cursor().start_line = kHiddenCursor;
    plat::runtime().screen_active = true;
    return 0;
}

// The screen keeps the last picture; the program clears it as it wishes.
void win_shutdown() {
    plat::Kit& k = plat::kit();
    if (!k.started) return;
    const bool took_screen = k.took_screen;
    plat::CursorState& cursor = plat::cursor();
    cursor.start_line = k.cursor_at_start.start_line;
    cursor.end_line = k.cursor_at_start.end_line;
    k = plat::Kit{};
    plat::reset_palette();
    if (took_screen) plat::screen_stop();
    plat::runtime().screen_active = false;
}

int win_cursor_show() {
    if (!plat::kit().started) return WIN_ERR_STATE;
    const bool mono = plat::runtime().mono;  // the MDA's cursor lies lower in its taller cell
    plat::cursor().start_line = mono ? 11 : 6;
    plat::cursor().end_line = mono ? 12 : 7;
    return 0;
}

int win_cursor_hide() {
    if (!plat::kit().started) return WIN_ERR_STATE;
    plat::cursor().start_line = kHiddenCursor;
    return 0;
}
